// The options screen: volume, guideline, full screen.
#pragma once

void OptionsLoad();
void OptionsInit();
void OptionsUpdate();
void OptionsDraw();
void OptionsFree();
void OptionsUnload();
