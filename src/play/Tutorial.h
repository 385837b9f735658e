// The tutorial: an instructions page, guided notes at half speed with a blinking "Press"
// prompt per key, an announcement, practice to music, then level 1 or a try-again page.
// It runs the shared play loop on its own row of the level table.
#pragma once

#include "play/PlayLoop.h"

// The lose page's choice, true for "Y" (try again); kept from one tutorial to the next.
extern bool gTryAgainChoice;

// What the tutorial's page panel shows in this frame (the harness reads it).
enum TutorialPage
{
  TUTORIAL_PAGE_NONE,
  TUTORIAL_PAGE_INSTRUCTIONS,
  TUTORIAL_PAGE_PROMPT,  // a "Press" prompt (no panel)
  TUTORIAL_PAGE_ANNOUNCEMENT,
  TUTORIAL_PAGE_COMPLETE,
  TUTORIAL_PAGE_LOSE,
};

void TutorialLoad();
void TutorialInit();
void TutorialUpdate();
void TutorialDraw();
void TutorialFree();
void TutorialUnload();

// The pages. The first three decide in Update what the frame shows; Draw prints it over
// the field and the page panel (printed in Update, the field would cover it). The lose
// page runs in Draw and prints at once.
void TutorialInstructionsPage();
void TutorialPrompts();
void TutorialCompletePage();
void TutorialLosePage();
