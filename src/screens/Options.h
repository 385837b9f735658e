// The options screen: volume level, guideline and full screen change with Left and Right on
// their lines; "Return to Main Menu" leaves, applying a changed full-screen choice on the way.
// C opens the timing calibration in place of the lines.
#pragma once

void OptionsLoad();
void OptionsInit();
void OptionsUpdate();
void OptionsDraw();
void OptionsFree();
void OptionsUnload();

void OptionsCreateFonts();  // frees, remakes for the client size, records it

constexpr int OPTIONS_ITEM_NUM = 4;
