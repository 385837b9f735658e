// The tutorial: guided notes, then practice to music, leading into level 1.
#pragma once

void TutorialLoad();
void TutorialInit();
void TutorialUpdate();
void TutorialDraw();
void TutorialFree();
void TutorialUnload();
