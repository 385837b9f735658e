#include "scores/NameEntry.h"

void NameEntryLoad() {}
void NameEntryInit() {}
void NameEntryUpdate() {}
void NameEntryDraw() {}
void NameEntryFree() {}
void NameEntryUnload() {}
