// The object types the game's code places, by name: the slots of the 89-entry object list
// that the mesh files fill. Types no code names are still loaded (plain meshes).
#pragma once

enum ObjectType
{
  TYPE_BACKGROUND_LEVEL2 = 2,
  TYPE_BACKGROUND_LEVEL3 = 3,  // also the tutorial's
  TYPE_NOTE = 4,               // also the chart editor's marker
  TYPE_HEALTH_BAR = 5,
  TYPE_HEALTH_COVER = 6,
  TYPE_PAUSE_PANEL = 12,
  TYPE_PAUSE_CURSOR = 13,
  TYPE_SCORE_DIVIDER = 14,  // decoration of the high-score table
  TYPE_GUIDELINE = 17,
  TYPE_ZONE_MARKER = 20,  // the tutorial's hit-zone marker

  // Particles: five rows of five colours, a row is one particle's life from birth to death.
  TYPE_PARTICLE_FIRST = 25,
  TYPE_PARTICLE_LAST = 49,

  TYPE_KEY_MARKER_LEVEL3 = 50,
  TYPE_KEY_MARKER_LEVEL1 = 51,
  TYPE_KEY_MARKER_LEVEL2 = 52,  // also the tutorial's
  TYPE_PAGE_PANEL = 53,         // the tutorial's page panel
  TYPE_LANE_MARKER = 54,
  TYPE_PAGE_PANEL_SHORT = 55,  // the tutorial's panel for its short pages
  TYPE_PERFECT_LINE_4 = 57,    // also the tutorial's
  TYPE_PERFECT_LINE_3 = 58,
  TYPE_PERFECT_LINE_6 = 59,
  TYPE_LANE_BEAM = 60,
  TYPE_DECORATION = 61,
  TYPE_BACKGROUND_LEVEL1 = 62,

  // Main menu: a footer and a highlight per line (Start, Tutorial, Options, Highscore,
  // Credits, Exit); other screens borrow them.
  TYPE_MENU_FOOTER_START = 63,
  TYPE_MENU_FOOTER_TUTORIAL = 64,
  TYPE_MENU_FOOTER_OPTIONS = 65,
  TYPE_MENU_FOOTER_HIGHSCORE = 66,
  TYPE_MENU_FOOTER_EXIT = 67,
  TYPE_MENU_HIGHLIGHT_START = 68,
  TYPE_MENU_HIGHLIGHT_TUTORIAL = 69,
  TYPE_MENU_HIGHLIGHT_OPTIONS = 70,
  TYPE_MENU_HIGHLIGHT_HIGHSCORE = 71,
  TYPE_MENU_HIGHLIGHT_EXIT = 72,
  TYPE_MENU_FOOTER_CREDITS = 83,
  TYPE_MENU_HIGHLIGHT_CREDITS = 84,

  // Level selection: an arrow (x -48) and a frame (x -43) per level line, a footer per line.
  TYPE_SELECT_ARROW_LEVEL1 = 73,
  TYPE_SELECT_FRAME_LEVEL1 = 74,
  TYPE_SELECT_FOOTER_LEVEL1 = 75,
  TYPE_SELECT_FOOTER_LEVEL3 = 76,  // also under "Return to Main Menu"
  TYPE_SELECT_FOOTER_LEVEL2 = 77,
  TYPE_SELECT_ARROW_LEVEL3 = 78,
  TYPE_SELECT_FRAME_LEVEL3 = 79,
  TYPE_SELECT_ARROW_LEVEL2 = 80,
  TYPE_SELECT_FRAME_LEVEL2 = 81,
  TYPE_SELECT_FRAME_RETURN = 86,

  TYPE_QUIT_BOX = 87,
  TYPE_QUIT_CURSOR = 88,
};

constexpr int PARTICLE_ROW_LENGTH = 5;
// The first particle type of colour row r (0 .. 4).
constexpr int ParticleRowFirst(int row) { return TYPE_PARTICLE_FIRST + PARTICLE_ROW_LENGTH * row; }
