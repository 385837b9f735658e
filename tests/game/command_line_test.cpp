// The game's command line: --start picks the first state (how a level designer reaches the
// beat-chart recorder and the particle test); --windowed, --fullscreen and --size choose the
// window for the run; --fps the frame rate; --version prints the version; anything else prints
// the usage and exits 2.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/GameStateManager.h"
#include "game/GameMain.h"

namespace {

// Parses "tembral ARGS..." and hands back what the parser printed on each stream.
int ParseCapturingOutput(const std::vector<const char*>& args, GameMainOptions* options, std::string* out,
                         std::string* err)
{
  // The parser gets the program name at index 0, as main would pass it, so the case's own
  // arguments start at index 1.
  std::vector<const char*> argv = {"tembral"};
  argv.insert(argv.end(), args.begin(), args.end());
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  // Both captures begin before this call and end after it, so neither stream's text leaks into the
  // test log and each can be checked on its own.
  const int status = GameParseCommandLine((int)argv.size(), argv.data(), options);
  *out = ::testing::internal::GetCapturedStdout();
  *err = ::testing::internal::GetCapturedStderr();
  return status;
}

// One row of the table below. The fields from screenMode on have defaults, so a row that sets none
// of them can stop after the message. Values are given by position: a row that sets only the frame
// rate must still write the mode and two zero sizes before it, as "fps" does with
// GAME_SCREEN_SAVED, 0, 0, 144.
struct CommandLineCase
{
  const char* name;
  std::vector<const char*> args;  // after the program name
  int status;                     // -1: the game goes on
  int firstState;
  // Read only for rows that print the usage. Rows with status -1 and the version rows return from
  // the test before it is looked at.
  bool usageOnStdout;
  const char* message;  // on standard error, "" for none
  int screenMode = GAME_SCREEN_SAVED;
  int windowW = 0, windowH = 0;
  int framesPerSecond = -1;  // -1: the default pacing
};

// GoogleTest finds this overload through the argument's namespace and prints the row's name in
// place of its raw bytes.
void PrintTo(const CommandLineCase& c, std::ostream* out) { *out << c.name; }

class GameCommandLine : public ::testing::TestWithParam<CommandLineCase>
{};

// A row ends in one of three ways: the game goes on in silence, the version is printed, or the
// usage is printed, with a message when the arguments were refused. The option fields are checked
// before these part, so they are pinned down for refused arguments too.
TEST_P(GameCommandLine, PicksTheFirstStateOrPrintsTheUsage)
{
  const CommandLineCase& c = GetParam();
  // Starts from the defaults, which is why refused rows expect STATE_SPLASH: a bad --start must
  // leave the first state as it was. Options read before the parser stops do stay, so
  // "version_after_options" expects GAME_SCREEN_WINDOWED.
  GameMainOptions options;
  std::string out, err;
  const int status = ParseCapturingOutput(c.args, &options, &out, &err);
  EXPECT_EQ(status, c.status);
  EXPECT_EQ(options.firstState, c.firstState);
  EXPECT_EQ(options.screenMode, c.screenMode);
  EXPECT_EQ(options.framesPerSecond, c.framesPerSecond);
  // The size is compared only when the game goes on; what a refused --size leaves in these two
  // fields is not fixed by this test.
  if (c.status < 0) {
    EXPECT_EQ(options.windowW, c.windowW);
    EXPECT_EQ(options.windowH, c.windowH);
  }
  if (c.status < 0) {
    EXPECT_EQ(out + err, "");
    return;
  }
  // Version rows are known by the start of their name, so a new one must be named "version..." or
  // it will be checked for the usage text. The expected line is joined from adjacent literals,
  // which needs TEMBRAL_VERSION to be a string literal.
  if (std::string(c.name).starts_with("version")) {
    EXPECT_EQ(out, "tembral " TEMBRAL_VERSION "\n");
    EXPECT_EQ(err, "");
    return;
  }
  // Usage that was asked for goes to standard output, and usage after a mistake to standard error.
  // The message is looked for on standard error in both cases; an empty one is found at position 0
  // and so passes.
  const std::string& usage = c.usageOnStdout ? out : err;
  EXPECT_NE(usage.find("usage: tembral [--start STATE] [--windowed | --fullscreen] [--size WxH] [--fps N]"), std::string::npos) << usage;
  EXPECT_NE(usage.find("0 for no limit"), std::string::npos);
  EXPECT_NE(usage.find("STATE_CHART_EDITOR"), std::string::npos);
  EXPECT_NE(err.find(c.message), std::string::npos) << err;
}

// The lambda at the end turns each row's name into part of the test's name, so names must be
// unique and hold only letters, digits and underscores. For a refused row the message need only be
// a part of the output: "size_junk" looks for "not 800x600x2", which also shows that the whole
// argument is quoted back and not just the piece that failed to parse.
INSTANTIATE_TEST_SUITE_P(
    Cases, GameCommandLine,
    ::testing::Values(
        CommandLineCase{"none", {}, -1, STATE_SPLASH, false, ""},
        CommandLineCase{"chart_editor", {"--start", "STATE_CHART_EDITOR"}, -1, STATE_CHART_EDITOR, false, ""},
        CommandLineCase{
            "particle_test", {"--start", "STATE_PARTICLE_TEST"}, -1, STATE_PARTICLE_TEST, false, ""},
        CommandLineCase{"by_id", {"--start", "3"}, -1, STATE_LEVEL3, false, ""},
        CommandLineCase{"last_one_wins",
                        {"--start", "STATE_LEVEL1", "--start", "STATE_CREDITS"},
                        -1,
                        STATE_CREDITS,
                        false,
                        ""},
        CommandLineCase{"help", {"--help"}, 0, STATE_SPLASH, true, ""},
        CommandLineCase{"short_help", {"-h"}, 0, STATE_SPLASH, true, ""},
        CommandLineCase{
            "unknown_option", {"--full-screen"}, 2, STATE_SPLASH, false, "unknown option --full-screen"},
        // The window for this run: a mode, a size (a size alone asks for a window), or both.
        CommandLineCase{"windowed", {"--windowed"}, -1, STATE_SPLASH, false, "", GAME_SCREEN_WINDOWED},
        CommandLineCase{"fullscreen", {"--fullscreen"}, -1, STATE_SPLASH, false, "", GAME_SCREEN_FULL},
        CommandLineCase{"last_mode_wins", {"--fullscreen", "--windowed"}, -1, STATE_SPLASH, false, "",
                        GAME_SCREEN_WINDOWED},
        CommandLineCase{"size_alone", {"--size", "1280x720"}, -1, STATE_SPLASH, false, "",
                        GAME_SCREEN_WINDOWED, 1280, 720},
        CommandLineCase{"size_full_screen",
                        {"--size", "1024x768", "--fullscreen", "--start", "STATE_CREDITS"},
                        -1,
                        STATE_CREDITS,
                        false,
                        "",
                        GAME_SCREEN_FULL,
                        1024,
                        768},
        CommandLineCase{"size_missing", {"--size"}, 2, STATE_SPLASH, false, "--size needs WxH (e.g. 1280x720), not nothing"},
        CommandLineCase{"size_no_height", {"--size", "800x"}, 2, STATE_SPLASH, false, "not 800x"},
        CommandLineCase{"size_zero", {"--size", "0x600"}, 2, STATE_SPLASH, false, "not 0x600"},
        CommandLineCase{"size_negative", {"--size", "800x-600"}, 2, STATE_SPLASH, false, "not 800x-600"},
        CommandLineCase{"size_junk", {"--size", "800x600x2"}, 2, STATE_SPLASH, false, "not 800x600x2"},
        CommandLineCase{"size_huge", {"--size", "99999x600"}, 2, STATE_SPLASH, false, "not 99999x600"},
        CommandLineCase{"size_word", {"--size", "big"}, 2, STATE_SPLASH, false, "not big"},
        CommandLineCase{"version", {"--version"}, 0, STATE_SPLASH, true, ""},
        CommandLineCase{"version_after_options", {"--windowed", "--version"}, 0, STATE_SPLASH, true, "",
                        GAME_SCREEN_WINDOWED},
        // Frames per second on every screen; 0 for no limit.
        CommandLineCase{"fps", {"--fps", "144"}, -1, STATE_SPLASH, false, "", GAME_SCREEN_SAVED, 0, 0, 144},
        CommandLineCase{"fps_unlimited",
                        {"--fps", "0", "--start", "4"},
                        -1,
                        STATE_MAIN_MENU,
                        false,
                        "",
                        GAME_SCREEN_SAVED,
                        0,
                        0,
                        0},
        CommandLineCase{"fps_missing", {"--fps"}, 2, STATE_SPLASH, false, "--fps needs frames per second"},
        CommandLineCase{"fps_negative", {"--fps", "-5"}, 2, STATE_SPLASH, false, "from 0 to 1000, not -5"},
        CommandLineCase{"fps_too_many", {"--fps", "1001"}, 2, STATE_SPLASH, false, "not 1001"},
        CommandLineCase{"fps_junk", {"--fps", "60hz"}, 2, STATE_SPLASH, false, "not 60hz"},
        CommandLineCase{"stray_word", {"STATE_CHART_EDITOR"}, 2, STATE_SPLASH, false, "unknown option"},
        CommandLineCase{
            "missing_state", {"--start"}, 2, STATE_SPLASH, false, "--start needs a state, not nothing"},
        CommandLineCase{"unknown_state",
                        {"--start", "STATE_EDITOR"},
                        2,
                        STATE_SPLASH,
                        false,
                        "--start needs a state, not STATE_EDITOR"},
        // The pseudo-states are no place to start in.
        CommandLineCase{"restart", {"--start", "STATE_RESTART"}, 2, STATE_SPLASH, false, "needs a state"},
        CommandLineCase{"quit_id", {"--start", "16"}, 2, STATE_SPLASH, false, "needs a state"},
        CommandLineCase{"id_with_junk", {"--start", "6x"}, 2, STATE_SPLASH, false, "needs a state"}),
    [](const auto& info) { return std::string(info.param.name); });

// The sound options: the player's audio offset, the device buffer, the clock lines.
struct SoundOptionCase
{
  // Becomes part of the test's name, under the same limits as in the table above.
  const char* name;
  std::vector<const char*> args;
  int status;  // -1: the game goes on
  // Accepted from -1000 to 1000, with fractions; 0 when the option is absent or refused.
  double offsetMs;
  // A whole number from 64 to 8192, or 0 when no size was accepted.
  int bufferFrames;
  bool clockLog;
  const char* message;  // on standard error
};

void PrintTo(const SoundOptionCase& c, std::ostream* out) { *out << c.name; }

class GameSoundOptions : public ::testing::TestWithParam<SoundOptionCase>
{};

// Unlike the test above, this one has no early return: rows that go on have an empty message,
// which any output contains. Refused rows expect 0.0, 0 and false, so a bad value must not reach
// the options.
TEST_P(GameSoundOptions, SetTheOffsetBufferAndLogOrPrintTheUsage)
{
  const SoundOptionCase& c = GetParam();
  GameMainOptions options;
  std::string out, err;
  const int status = ParseCapturingOutput(c.args, &options, &out, &err);
  EXPECT_EQ(status, c.status);
  // Exact comparison works because the offsets in the table, -12.5 included, have exact binary
  // forms.
  EXPECT_EQ(options.audioOffsetMs, c.offsetMs);
  EXPECT_EQ(options.audioBufferFrames, c.bufferFrames);
  EXPECT_EQ(options.clockLog, c.clockLog);
  EXPECT_NE(err.find(c.message), std::string::npos) << err;
  if (c.status == 2) {
    EXPECT_NE(err.find("--audio-offset MS"), std::string::npos) << err;
  }
}

// The rows sit on and just past the limits: -1000 is taken, 1000.5 is not. "nan" has its own row
// because every ordered comparison with it is false, so a check for "below -1000 or above 1000"
// alone would let it through.
INSTANTIATE_TEST_SUITE_P(
    Cases, GameSoundOptions,
    ::testing::Values(
        SoundOptionCase{"offset", {"--audio-offset", "180"}, -1, 180.0, 0, false, ""},
        SoundOptionCase{"negative_decimal_offset", {"--audio-offset", "-12.5"}, -1, -12.5, 0, false, ""},
        SoundOptionCase{"with_a_state", {"--start", "STATE_LEVEL1", "--audio-offset", "-1000"}, -1, -1000.0, 0,
                        false, ""},
        SoundOptionCase{"offset_too_large", {"--audio-offset", "1000.5"}, 2, 0.0, 0, false,
                        "--audio-offset needs milliseconds from -1000 to 1000, not 1000.5"},
        SoundOptionCase{"offset_not_a_number", {"--audio-offset", "nan"}, 2, 0.0, 0, false, "not nan"},
        SoundOptionCase{"offset_with_unit", {"--audio-offset", "20ms"}, 2, 0.0, 0, false, "not 20ms"},
        SoundOptionCase{"offset_missing", {"--audio-offset"}, 2, 0.0, 0, false, "not nothing"},
        SoundOptionCase{"buffer", {"--audio-buffer", "2048"}, -1, 0.0, 2048, false, ""},
        SoundOptionCase{"buffer_too_small", {"--audio-buffer", "32"}, 2, 0.0, 0, false,
                        "--audio-buffer needs a frame count from 64 to 8192, not 32"},
        SoundOptionCase{"buffer_fraction", {"--audio-buffer", "512.5"}, 2, 0.0, 0, false, "not 512.5"},
        SoundOptionCase{"clock_log", {"--clock-log"}, -1, 0.0, 0, true, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Menus and results follow the display; play samples the judgement's keys once a frame, so it
// may run four times as often; --fps sets every screen alike.
TEST(GameFrameCap, FollowsTheDisplayInMenusFourTimesItInPlayAndTheOptionEverywhere)
{
  struct Case
  {
    // An fps of -1 means that no --fps was given; 0 asks for no limit and is expected back as a
    // cap of 0.
    int state, fps;
    // A refresh of 0 is counted as 60, so the splash screen gets 60 and level 3 gets 4 * 60 = 240.
    double refresh, cap;
  };
  // The tutorial at 75 Hz gives 4 * 75 = 300. With --fps 30, level 2 gets 30 and not 120, as the
  // option's value is not multiplied.
  const Case cases[] = {
      {STATE_MAIN_MENU, -1, 60.0, 60.0}, {STATE_WIN, -1, 144.0, 144.0},   {STATE_SPLASH, -1, 0.0, 60.0},
      {STATE_LEVEL1, -1, 60.0, 240.0},   {STATE_TUTORIAL, -1, 75.0, 300.0}, {STATE_CHART_EDITOR, -1, 60.0, 240.0},
      {STATE_LEVEL3, -1, 0.0, 240.0},    {STATE_LEVEL2, 30, 60.0, 30.0},    {STATE_HIGHSCORE, 0, 60.0, 0.0},
      {STATE_LEVEL3, 0, 60.0, 0.0},
  };
  // All rows share one test, so the streamed state, fps and refresh are what tell a failing row
  // from the others.
  for (const Case& c : cases)
    EXPECT_EQ(GameFrameCap(c.state, c.fps, c.refresh), c.cap)
        << GameStateName(c.state) << " fps " << c.fps << " refresh " << c.refresh;
}

}  // namespace
