// The level table: one row per play state (levels 1 to 3 and the tutorial) with its song, its
// chart and its field, side by side; and the music of the menus. Every screen that opens a
// level's song or chart reads its path here.
#pragma once

#include "play/PlayLoop.h"

extern const PlayLevel LEVEL1_TABLE;
extern const PlayLevel LEVEL2_TABLE;
extern const PlayLevel LEVEL3_TABLE;
extern const PlayLevel TUTORIAL_TABLE;

// The music of the main menu, the options and the credits.
extern const char* const MENU_MUSIC_PATH;
