#include "screens/LevelSelect.h"

void LevelSelectLoad() {}
void LevelSelectInit() {}
void LevelSelectUpdate() {}
void LevelSelectDraw() {}
void LevelSelectFree() {}
void LevelSelectUnload() {}
