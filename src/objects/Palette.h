// The game's text colours (ARGB): titles lime, text white, headings orange, the judgements
// the dimmed lines behind a dialog and the chart editor's readouts.
#pragma once

#include <cstdint>

constexpr uint32_t COLOUR_WHITE = 0xFFFFFFFF;
constexpr uint32_t COLOUR_LIME = 0xFFCCFF00;      // titles and prompts
constexpr uint32_t COLOUR_ORANGE = 0xFFFFA500;    // column headings
constexpr uint32_t COLOUR_GREY = 0xFF808080;      // lines behind the quit dialog
constexpr uint32_t COLOUR_SKY = 0xFF0099FF;       // "Good"
constexpr uint32_t COLOUR_RED = 0xFFFF0000;       // "Miss"
constexpr uint32_t COLOUR_LOGO_RED = 0xFF700F10;  // the makers' logo and its caption
constexpr uint32_t COLOUR_MAGENTA = 0xFFFF00FF;   // the chart editor's select mode
constexpr uint32_t COLOUR_CYAN = 0xFF00FFFF;
constexpr uint32_t COLOUR_BLUE = 0xFF0000FF;
