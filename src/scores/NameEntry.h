// The name entry after a won level: four letters typed or stepped with Up and Down, Space for
// the next slot; Enter saves the run into the played level's high-score file and goes on to
// the table. The name and the active slot stay as they were for the next visit.
#pragma once

extern int sNameLetters[4];      // the letter shown in each slot, 'a' .. 'z'
extern int sNameStepLetters[4];  // the letter Up and Down step from
extern int sNameSlot;            // 0 .. 3
extern float sNameBlinkTimer;
extern bool sNameBlinkOn;

void NameEntryLoad();
void NameEntryInit();
void NameEntryUpdate();
void NameEntryDraw();
void NameEntryFree();
void NameEntryUnload();

void NameEntryCreateFonts();
void NameEntryTypeLetter(int slot);
