// The high-score name entry.
#pragma once

void NameEntryLoad();
void NameEntryInit();
void NameEntryUpdate();
void NameEntryDraw();
void NameEntryFree();
void NameEntryUnload();
