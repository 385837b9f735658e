#include "screens/Options.h"

void OptionsLoad() {}
void OptionsInit() {}
void OptionsUpdate() {}
void OptionsDraw() {}
void OptionsFree() {}
void OptionsUnload() {}
