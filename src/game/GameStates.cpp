/*
 * Hands the state manager its whole set of states in one call. A static table pairs a state id
 * with the six callbacks of one module, and a loop passes each pair to GameStateRegister. The
 * harness's main calls this once before GameMain, so the state chosen with --start can be any of
 * those in the table.
 */
#include "game/GameStates.h"

#include "devtools/ChartEditor.h"
#include "devtools/ParticleTest.h"
#include "engine/GameStateManager.h"
#include "play/Level1.h"
#include "play/Level2.h"
#include "play/Level3.h"
#include "play/Tutorial.h"
#include "scores/HighScoreTable.h"
#include "scores/NameEntry.h"
#include "screens/Credits.h"
#include "screens/LevelSelect.h"
#include "screens/Lose.h"
#include "screens/MainMenu.h"
#include "screens/Options.h"
#include "screens/Splash.h"
#include "screens/Win.h"

void GameStatesRegisterAll()
{
  // The braces fill GameStateCallbacks by position, so a row must keep the order Load, Init,
  // Update, Draw, Free, Unload. Two callbacks with the same signature could be swapped without a
  // compile error. A new state needs a row here as well as its id.
  static const struct
  {
    // The id travels with its callbacks, so a row's place in the table does not decide which state
    // it serves.
    int id;
    GameStateCallbacks callbacks;
  } kStates[] = {
      {STATE_LEVEL1, {Level1Load, Level1Init, Level1Update, Level1Draw, Level1Free, Level1Unload}},
      {STATE_TUTORIAL,
       {TutorialLoad, TutorialInit, TutorialUpdate, TutorialDraw, TutorialFree, TutorialUnload}},
      {STATE_LEVEL2, {Level2Load, Level2Init, Level2Update, Level2Draw, Level2Free, Level2Unload}},
      {STATE_LEVEL3, {Level3Load, Level3Init, Level3Update, Level3Draw, Level3Free, Level3Unload}},
      {STATE_MAIN_MENU,
       {MainMenuLoad, MainMenuInit, MainMenuUpdate, MainMenuDraw, MainMenuFree, MainMenuUnload}},
      {STATE_LEVEL_SELECT,
       {LevelSelectLoad, LevelSelectInit, LevelSelectUpdate, LevelSelectDraw, LevelSelectFree,
        LevelSelectUnload}},
      {STATE_CHART_EDITOR,
       {ChartEditorLoad, ChartEditorInit, ChartEditorUpdate, ChartEditorDraw, ChartEditorFree,
        ChartEditorUnload}},
      {STATE_OPTIONS, {OptionsLoad, OptionsInit, OptionsUpdate, OptionsDraw, OptionsFree, OptionsUnload}},
      {STATE_PARTICLE_TEST,
       {ParticleTestLoad, ParticleTestInit, ParticleTestUpdate, ParticleTestDraw, ParticleTestFree,
        ParticleTestUnload}},
      {STATE_WIN, {WinLoad, WinInit, WinUpdate, WinDraw, WinFree, WinUnload}},
      {STATE_LOSE, {LoseLoad, LoseInit, LoseUpdate, LoseDraw, LoseFree, LoseUnload}},
      {STATE_NAME_ENTRY,
       {NameEntryLoad, NameEntryInit, NameEntryUpdate, NameEntryDraw, NameEntryFree, NameEntryUnload}},
      {STATE_HIGHSCORE,
       {HighScoreTableLoad, HighScoreTableInit, HighScoreTableUpdate, HighScoreTableDraw, HighScoreTableFree,
        HighScoreTableUnload}},
      {STATE_CREDITS, {CreditsLoad, CreditsInit, CreditsUpdate, CreditsDraw, CreditsFree, CreditsUnload}},
      {STATE_SPLASH, {SplashLoad, SplashInit, SplashUpdate, SplashDraw, SplashFree, SplashUnload}},
  };
  for (const auto& s : kStates) GameStateRegister(s.id, s.callbacks);
}
