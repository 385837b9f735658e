#include "play/Tutorial.h"

void TutorialLoad() {}
void TutorialInit() {}
void TutorialUpdate() {}
void TutorialDraw() {}
void TutorialFree() {}
void TutorialUnload() {}
