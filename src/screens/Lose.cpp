#include "screens/Lose.h"

void LoseLoad() {}
void LoseInit() {}
void LoseUpdate() {}
void LoseDraw() {}
void LoseFree() {}
void LoseUnload() {}
