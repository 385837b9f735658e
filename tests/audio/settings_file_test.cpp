// The settings file: its lines read and written, every kind of bad line, where it lives, and
// the load and save around the settings: a round trip, a missing file, an unwritable folder,
// start options over the saved settings.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "audio/Settings.h"
#include "audio/SettingsFile.h"
#include "audio/SoundSystem.h"
#include "harness_run.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path)
{
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteAll(const fs::path& path, const std::string& text)
{
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

TEST(SettingsFormat, ReadsBackWhatItWrites)
{
  const SettingsRecord records[] = {
      SettingsRecord{},
      SettingsRecord{0, false, false, -37.4},
      SettingsRecord{7, true, false, 250.0},
      SettingsRecord{1, false, true, 1000.0},
  };
  for (const SettingsRecord& record : records) {
    std::vector<std::string> reports;
    const std::string text = SettingsFormat(record);
    EXPECT_EQ(SettingsParse(text, "f", &reports), record) << text;
    EXPECT_TRUE(reports.empty()) << reports[0];
  }
  EXPECT_NE(SettingsFormat(SettingsRecord{3, false, true, 12.5}).find("volume = 3\nguideline = off\nfullscreen = on\n"
                                                                      "audio_offset_ms = 12.5\n"),
            std::string::npos);
}

TEST(SettingsFormat, ReadsWhatAPersonWrites)
{
  std::vector<std::string> reports;
  const SettingsRecord record = SettingsParse(
      "# mine\r\n\n   volume=4\r\n\tguideline   =   off  \nfullscreen = no\naudio_offset_ms = -12.25\n   # end",
      "f", &reports);
  EXPECT_TRUE(reports.empty());
  EXPECT_EQ(record, (SettingsRecord{4, false, false, -12.25}));
}

struct BadLineCase
{
  const char* name;
  const char* line;
  const char* report;  // the end of the one report line
};

void PrintTo(const BadLineCase& c, std::ostream* out) { *out << c.name; }

class SettingsBadLine : public ::testing::TestWithParam<BadLineCase>
{};

// Each bad line sits between good lines that change every other setting: one report naming the
// file and line 3, the bad line's setting at its default, the others as the file says.
TEST_P(SettingsBadLine, IsReportedOnceAndKeepsTheDefault)
{
  const BadLineCase& c = GetParam();
  const std::string text =
      std::string("volume = 3\nguideline = off\n") + c.line + "\nfullscreen = off\naudio_offset_ms = 20\n";
  std::vector<std::string> reports;
  const SettingsRecord record = SettingsParse(text, "/home/p/.config/tembral/settings", &reports);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0], std::string("Settings: /home/p/.config/tembral/settings line 3: ") + c.report);
  const std::string line = c.line;
  const SettingsRecord defaults;
  EXPECT_EQ(record.volumeLevel, line.starts_with("volume") ? defaults.volumeLevel : 3);
  EXPECT_EQ(record.guidelineOn, line.starts_with("guideline") ? defaults.guidelineOn : false);
  EXPECT_FALSE(record.fullScreenOn);
  EXPECT_EQ(record.audioOffsetMs, 20.0);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, SettingsBadLine,
    ::testing::Values(
        BadLineCase{"no_equals", "louder 7", "\"louder 7\" is no \"key = value\" line; ignored"},
        BadLineCase{"unknown_key", "colour = lime", "no setting is called \"colour\"; ignored"},
        BadLineCase{"empty_key", "= 3", "no setting is called \"\"; ignored"},
        BadLineCase{"volume_high", "volume = 11",
                    "volume is a whole number from 0 to 10, not \"11\"; it stays 10"},
        BadLineCase{"volume_negative", "volume = -1",
                    "volume is a whole number from 0 to 10, not \"-1\"; it stays 10"},
        BadLineCase{"volume_word", "volume = ten",
                    "volume is a whole number from 0 to 10, not \"ten\"; it stays 10"},
        BadLineCase{"volume_fraction", "volume = 5.5",
                    "volume is a whole number from 0 to 10, not \"5.5\"; it stays 10"},
        BadLineCase{"volume_empty", "volume =", "volume is a whole number from 0 to 10, not \"\"; it stays 10"},
        BadLineCase{"volume_huge", "volume = 99999999999999999999",
                    "volume is a whole number from 0 to 10, not \"99999999999999999999\"; it stays 10"},
        BadLineCase{"guideline_word", "guideline = maybe", "guideline is on or off, not \"maybe\"; it stays on"},
        BadLineCase{"guideline_case", "guideline = OFF", "guideline is on or off, not \"OFF\"; it stays on"},
        BadLineCase{"offset_far", "audio_offset_ms = 1000.5",
                    "audio_offset_ms is a number of milliseconds from -1000 to 1000, not \"1000.5\"; it stays 0"},
        BadLineCase{"offset_unit", "audio_offset_ms = 12ms",
                    "audio_offset_ms is a number of milliseconds from -1000 to 1000, not \"12ms\"; it stays 0"},
        BadLineCase{"offset_nan", "audio_offset_ms = nan",
                    "audio_offset_ms is a number of milliseconds from -1000 to 1000, not \"nan\"; it stays 0"},
        BadLineCase{"offset_inf", "audio_offset_ms = -inf",
                    "audio_offset_ms is a number of milliseconds from -1000 to 1000, not \"-inf\"; it stays 0"},
        BadLineCase{"control_characters", "\x1b[2Jvolume", "\"?[2Jvolume\" is no \"key = value\" line; ignored"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SettingsFormat, ShortensALongBadLine)
{
  std::vector<std::string> reports;
  SettingsParse(std::string(500, 'v'), "f", &reports);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0], "Settings: f line 1: \"" + std::string(60, 'v') + "...\" is no \"key = value\" line; ignored");
}

// Sets the environment for one test and puts it back.
class ScopedEnv
{
public:
  ScopedEnv(const char* name, const char* value) : name_(name)
  {
    if (const char* old = std::getenv(name)) old_ = old, had_ = true;
    value ? setenv(name, value, 1) : unsetenv(name);
  }
  ~ScopedEnv() { had_ ? setenv(name_, old_.c_str(), 1) : unsetenv(name_); }

private:
  const char* name_;
  std::string old_;
  bool had_ = false;
};

TEST(SettingsFilePath, FollowsTheConfigFolder)
{
  {
    ScopedEnv config("XDG_CONFIG_HOME", "/x/config"), home("HOME", "/home/p");
    EXPECT_EQ(SettingsFileDefaultPath(), "/x/config/tembral/settings");
  }
  {
    ScopedEnv config("XDG_CONFIG_HOME", "relative/config"), home("HOME", "/home/p");
    EXPECT_EQ(SettingsFileDefaultPath(), "/home/p/.config/tembral/settings");
  }
  {
    ScopedEnv config("XDG_CONFIG_HOME", nullptr), home("HOME", nullptr);
    EXPECT_EQ(SettingsFileDefaultPath(), "");
  }
}

// A folder of the test's own, and the settings and their file put back as a start leaves them.
class SettingsFileRun : public ::testing::Test
{
protected:
  fs::path dir = fs::temp_directory_path() / ("tembral-settings-" + std::to_string(getpid()));
  fs::path file = dir / "config" / "tembral" / "settings";

  void SetUp() override { fs::create_directories(dir); }
  void TearDown() override
  {
    SettingsFileLoad("");
    gVolumeLevel = 10;
    gSoundOn = true;
    gGuidelineOn = true;
    gFullScreenOn = true;
    SoundSetAudioOffsetMs(0.0);
    fs::remove_all(dir);
  }
  // Loads (as the game starts), returns what it printed.
  std::string Load()
  {
    testing::internal::CaptureStdout();
    SettingsFileLoad(file.string());
    return testing::internal::GetCapturedStdout();
  }
  std::string Save()
  {
    testing::internal::CaptureStdout();
    SettingsFileSaveIfChanged();
    return testing::internal::GetCapturedStdout();
  }
};

TEST_F(SettingsFileRun, KeepsWhatThePlayerSetForTheNextStart)
{
  EXPECT_EQ(Load(), "");  // no file: the defaults, silently
  EXPECT_EQ(gVolumeLevel, 10);
  EXPECT_EQ(Save(), "");
  EXPECT_FALSE(fs::exists(file)) << "nothing changed, nothing written";

  gVolumeLevel = 0;
  gSoundOn = false;
  gGuidelineOn = false;
  gFullScreenOn = false;
  SoundSetAudioOffsetMs(-42.04);
  EXPECT_EQ(Save(), "");
  EXPECT_EQ(ReadAll(file), SettingsFormat(SettingsRecord{0, false, false, -42.0}));
  EXPECT_EQ(fs::status(file.parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);

  // The next start.
  gVolumeLevel = 10;
  gSoundOn = gGuidelineOn = gFullScreenOn = true;
  SoundSetAudioOffsetMs(0.0);
  EXPECT_EQ(Load(), "");
  EXPECT_EQ(gVolumeLevel, 0);
  EXPECT_FALSE(gSoundOn);
  EXPECT_FALSE(gGuidelineOn);
  EXPECT_FALSE(gFullScreenOn);
  EXPECT_DOUBLE_EQ(SoundGetAudioOffsetMs(), -42.0);
  // Read back unchanged: no write, even though the offset had more digits before.
  fs::remove(file);
  EXPECT_EQ(Save(), "");
  EXPECT_FALSE(fs::exists(file));
}

TEST_F(SettingsFileRun, ABadLineIsReportedAndTheRestHolds)
{
  WriteAll(file, "volume = 4\nguideline = sometimes\n");
  EXPECT_EQ(Load(), "Settings: " + file.string() +
                        " line 2: guideline is on or off, not \"sometimes\"; it stays on\n");
  EXPECT_EQ(gVolumeLevel, 4);
  EXPECT_TRUE(gGuidelineOn);
  // The player's own line stays until a setting changes.
  EXPECT_EQ(Save(), "");
  EXPECT_EQ(ReadAll(file), "volume = 4\nguideline = sometimes\n");
  gGuidelineOn = false;
  EXPECT_EQ(Save(), "");
  EXPECT_EQ(ReadAll(file), SettingsFormat(SettingsRecord{4, false, true, 0.0}));
}

TEST_F(SettingsFileRun, AFileThatIsNoFileIsReportedAndTheDefaultsHold)
{
  fs::create_directories(file);  // a folder where the file should be
  gVolumeLevel = 6;
  EXPECT_EQ(Load(), "Settings: " + file.string() + " cannot be read: it is not a regular file; the defaults hold\n");
  EXPECT_EQ(gVolumeLevel, 10);
}

TEST_F(SettingsFileRun, AnUnwritableFolderIsReportedOnceAndTheGamePlaysOn)
{
  // The config folder is a plain file: no one, not even root, can make a folder in it.
  WriteAll(dir / "config", "not a folder");
  EXPECT_EQ(Load(), "");
  gVolumeLevel = 5;
  EXPECT_EQ(Save(), "Settings: cannot save " + file.string() +
                        " (making its folder: Not a directory); the settings hold for this run only\n");
  EXPECT_EQ(gVolumeLevel, 5);
  gVolumeLevel = 4;
  EXPECT_EQ(Save(), "") << "reported once a run";
  // Writable again: the next change is saved.
  fs::remove(dir / "config");
  gVolumeLevel = 3;
  EXPECT_EQ(Save(), "");
  EXPECT_EQ(ReadAll(file), SettingsFormat(SettingsRecord{3, true, true, 0.0}));
}

TEST_F(SettingsFileRun, StartOptionsHoldForTheRunAndAreNotSaved)
{
  WriteAll(file, SettingsFormat(SettingsRecord{8, true, true, 30.0}));
  EXPECT_EQ(Load(), "");
  SettingsFileOverrideFullScreen(false);  // --windowed
  SettingsFileOverrideAudioOffset(-5.0);  // --audio-offset -5
  EXPECT_FALSE(gFullScreenOn);
  EXPECT_DOUBLE_EQ(SoundGetAudioOffsetMs(), -5.0);
  EXPECT_EQ(SettingsFileCurrent(), (SettingsRecord{8, true, true, 30.0}));
  gVolumeLevel = 2;  // a change of the player's: saved, with the saved full screen and offset
  EXPECT_EQ(Save(), "");
  EXPECT_EQ(ReadAll(file), SettingsFormat(SettingsRecord{2, true, true, 30.0}));
  // Once the player chooses in the game, the choice is theirs, even back to the start option's.
  gFullScreenOn = true;
  SoundSetAudioOffsetMs(12.0);  // the calibration kept
  EXPECT_EQ(Save(), "");
  EXPECT_EQ(ReadAll(file), SettingsFormat(SettingsRecord{2, true, true, 12.0}));
  gFullScreenOn = false;
  SoundSetAudioOffsetMs(-5.0);
  EXPECT_EQ(Save(), "");
  EXPECT_EQ(ReadAll(file), SettingsFormat(SettingsRecord{2, true, false, -5.0}));
}

TEST_F(SettingsFileRun, WithoutAFileNothingIsReadOrWritten)
{
  WriteAll(file, "volume = 1\n");
  SettingsFileLoad("");
  EXPECT_EQ(gVolumeLevel, 10);
  gVolumeLevel = 3;
  EXPECT_EQ(Save(), "");
  EXPECT_EQ(ReadAll(file), "volume = 1\n");
}

// The whole game in the harness: the options changed and left, the game quit; the next start
// with the same file shows them. Without --settings the player's own file is never touched.
TEST(SettingsInTheGame, AStartShowsWhatTheLastRunSaved)
{
  HarnessRun run("settings-round-trip");
  const std::string settings = run.File("config/tembral/settings");
  const std::string change =
      "frames 2\ntap LEFT\nframes 1\ntap LEFT\nframes 1\ntap DOWN\nframes 1\ntap RIGHT\nframes 1\n"
      "tap DOWN\nframes 1\ntap RIGHT\nframes 1\ntap DOWN\nframes 1\ntap RETURN\n"
      "until STATE_MAIN_MENU max 5\nframes 2\ntap ESCAPE\nframes 5\n";
  ASSERT_EQ(run.Run("--start STATE_OPTIONS --settings " + settings, change, "change"), 0)
      << ReadAll(run.File("change.out"));
  EXPECT_EQ(ReadAll(settings), SettingsFormat(SettingsRecord{8, false, false, 0.0}));
  const std::string look =
      "frames 2\nexpect gVolumeLevel == 8\nexpect gSoundOn == 1\nexpect gGuidelineOn == 0\n"
      "expect gFullScreenOn == 0\nexpect gVXFullScreen == 0\nexpect sFullScreenAtEntry == 0\n";
  ASSERT_EQ(run.Run("--start STATE_OPTIONS --settings " + settings, look, "look"), 0) << ReadAll(run.File("look.out"));
  EXPECT_EQ(ReadAll(run.File("look.out")).find("Settings:"), std::string::npos);
}

TEST(SettingsInTheGame, WithoutTheOptionTheHarnessNeverTouchesThePlayersFile)
{
  HarnessRun run("settings-untouched");
  const fs::path config = run.dir / "config";
  WriteAll(config / "tembral" / "settings", "volume = 2\n");
  const std::string script =
      "frames 2\nexpect gVolumeLevel == 10\ntap LEFT\nframes 1\ntap UP\nframes 1\ntap RETURN\n"
      "until STATE_MAIN_MENU max 5\nframes 2\n";
  {
    ScopedEnv configHome("XDG_CONFIG_HOME", config.c_str()), home("HOME", run.dir.c_str());
    ASSERT_EQ(run.Run("--start STATE_OPTIONS", script), 0) << ReadAll(run.File("script.out"));
  }
  EXPECT_EQ(ReadAll(config / "tembral" / "settings"), "volume = 2\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(config / "tembral"), fs::directory_iterator()), 1);
}

}  // namespace
