/*
 * Turns the settings text into a record, applies it to the live settings, and later compares those
 * with the saved record to decide whether to write. SettingsFileLoad has to run first, because it
 * sets the path and clears the override flags; start options are applied after it, and saves
 * follow. While an override stands, the saved value takes its place in the record, so a start
 * option alone causes no write.
 */
#include "audio/SettingsFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "audio/Settings.h"
#include "audio/SoundSystem.h"
#include "engine/VXDataPath.h"
#include "engine/VXDebug.h"

// No settings file comes near this; anything larger is not one.
static const size_t SETTINGS_FILE_LIMIT = 64 * 1024;

static std::string sSettingsPath;         // empty: no file this run
static SettingsRecord sSettingsSaved;     // what the file holds (defaults where it holds nothing valid)
// Each flag stays set until SettingsFileCurrent sees the live value differ from the start
// option's.
static bool sFullScreenOverridden = false, sAudioOffsetOverridden = false;
static bool sFullScreenAtStart = true;    // the start option's choice
static double sAudioOffsetAtStart = 0.0;
// Limits failed saves to one message; the next load clears it.
static bool sSettingsWriteReported = false;

// A line as it is shown in a report: at most 60 characters, control characters as '?'.
static std::string Shown(const std::string& text)
{
  // Reading bytes as unsigned keeps those from 0x80 up, as in UTF-8 text, from counting as control
  // characters where char is signed.
  std::string out;
  for (unsigned char c : text.substr(0, 60)) out += c < 0x20 || c == 0x7F ? '?' : (char)c;
  return text.size() > 60 ? out + "..." : out;
}

static std::string Trimmed(const std::string& text)
{
  // Including \r lets files with CRLF line ends parse like those with plain newlines.
  const size_t first = text.find_first_not_of(" \t\r");
  // Without this return, substr would throw on a blank line, since npos lies past the end.
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// Matching is exact and case-sensitive, so "On" is refused; *out is untouched on failure.
static bool ParseSwitch(const std::string& value, bool* out)
{
  if (value == "on" || value == "true" || value == "yes" || value == "1") *out = true;
  else if (value == "off" || value == "false" || value == "no" || value == "0") *out = false;
  else return false;
  return true;
}

static bool ParseVolume(const std::string& value, int* out)
{
  char* end = nullptr;
  // strtol sets errno on overflow but does not clear it on success, so an old error would
  // otherwise refuse a good number.
  errno = 0;
  const long level = std::strtol(value.c_str(), &end, 10);
  // An empty value needs its own test, because strtol then stops at the terminator as if all had
  // been read. "7.5" fails at the point, and "11" fails the range.
  if (value.empty() || *end != '\0' || errno != 0 || level < 0 || level > 10) return false;
  *out = (int)level;
  return true;
}

static bool ParseOffset(const std::string& value, double* out)
{
  char* end = nullptr;
  const double ms = std::strtod(value.c_str(), &end);
  // strtod accepts "nan" and "inf". A NaN would pass the range test, since comparisons with it are
  // false, so the finite test is needed.
  if (value.empty() || *end != '\0' || !std::isfinite(ms) || std::fabs(ms) > SETTINGS_AUDIO_OFFSET_MAX_MS)
    return false;
  *out = ms;
  return true;
}

// A tenth of a millisecond is all the file keeps, so a record compares as it reads back.
static double RoundedOffset(double ms) { return std::round(ms * 10.0) / 10.0; }

static std::string OffsetText(double ms)
{
  char text[32];
  // A value such as -0.04 rounds to negative zero, which would print as "-0.0"; the comparison
  // with zero replaces it with plain zero.
  std::snprintf(text, sizeof text, "%.1f", RoundedOffset(ms) == 0.0 ? 0.0 : RoundedOffset(ms));
  std::string out = text;
  // Whole values lose their decimal: "12.0" becomes "12", while "12.5" stays.
  if (out.size() > 2 && out.compare(out.size() - 2, 2, ".0") == 0) out.resize(out.size() - 2);
  return out;
}

SettingsRecord SettingsParse(const std::string& text, const std::string& path, std::vector<std::string>* reports)
{
  const SettingsRecord defaults;
  SettingsRecord record;
  size_t at = 0;
  for (int lineNumber = 1; at < text.size(); ++lineNumber) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = Trimmed(text.substr(at, end - at));
    // Advancing before any continue keeps skipped lines from looping forever. After a last line
    // without a newline, this lands one past the size and ends the loop.
    at = end + 1;
    if (line.empty() || line[0] == '#') continue;
    const std::string where = "Settings: " + path + " line " + std::to_string(lineNumber) + ": ";
    const size_t equals = line.find('=');
    if (equals == std::string::npos) {
      reports->push_back(where + "\"" + Shown(line) + "\" is no \"key = value\" line; ignored");
      continue;
    }
    // Only the first equals sign splits the line, so a later one belongs to the value.
    const std::string key = Trimmed(line.substr(0, equals)), value = Trimmed(line.substr(equals + 1));
    const char* rule = nullptr;
    std::string kept;
    if (key == "volume") {
      if (!ParseVolume(value, &record.volumeLevel)) {
        // Resetting matters when a key appears twice: "volume = 3" followed by "volume = 99" gives
        // the default 10, not 3. With two valid lines, the later one wins.
        record.volumeLevel = defaults.volumeLevel;
        rule = "a whole number from 0 to 10";
        kept = std::to_string(defaults.volumeLevel);
      }
    } else if (key == "guideline" || key == "fullscreen") {
      bool* setting = key == "guideline" ? &record.guidelineOn : &record.fullScreenOn;
      if (!ParseSwitch(value, setting)) {
        *setting = key == "guideline" ? defaults.guidelineOn : defaults.fullScreenOn;
        rule = "on or off";
        kept = *setting ? "on" : "off";
      }
    } else if (key == "audio_offset_ms") {
      if (!ParseOffset(value, &record.audioOffsetMs)) {
        record.audioOffsetMs = defaults.audioOffsetMs;
        rule = "a number of milliseconds from -1000 to 1000";
        kept = OffsetText(defaults.audioOffsetMs);
      }
    } else {
      reports->push_back(where + "no setting is called \"" + Shown(key) + "\"; ignored");
      continue;
    }
    // A rule is set only when a known key had a bad value, so valid lines add no report.
    if (rule)
      reports->push_back(where + key + " is " + rule + ", not \"" + Shown(value) + "\"; it stays " + kept);
  }
  return record;
}

// The keys and value forms here must stay ones that SettingsParse accepts, or a saved setting
// would be reported and lost at the next start.
std::string SettingsFormat(const SettingsRecord& record)
{
  return "# Tembral's settings, read at start and written when they change in the game.\n"
         "# volume 0 to 10; guideline, fullscreen on or off; audio_offset_ms -1000 to 1000\n"
         "# (how much later the music is heard: the options' calibration measures it).\n"
         "volume = " +
         std::to_string(record.volumeLevel) + "\nguideline = " + (record.guidelineOn ? "on" : "off") +
         "\nfullscreen = " + (record.fullScreenOn ? "on" : "off") +
         "\naudio_offset_ms = " + OffsetText(record.audioOffsetMs) + "\n";
}

std::string SettingsFileDefaultPath()
{
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config && config[0] == '/') return std::string(config) + "/tembral/settings";
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return std::string(home) + "/.config/tembral/settings";
  return "";
}

static void ApplyRecord(const SettingsRecord& record)
{
  gVolumeLevel = record.volumeLevel;
  // The file has no key for this, so it is derived from the level; a volume of 0 loads as sound
  // off.
  gSoundOn = gVolumeLevel >= 1;
  gGuidelineOn = record.guidelineOn;
  gFullScreenOn = record.fullScreenOn;
  SoundSetAudioOffsetMs(record.audioOffsetMs);
}

void SettingsFileLoad(const std::string& path)
{
  sSettingsPath = path;
  sSettingsSaved = SettingsRecord();
  sFullScreenOverridden = sAudioOffsetOverridden = false;
  sSettingsWriteReported = false;
  // Returning before ApplyRecord leaves the live values untouched, and the empty path later stops
  // SettingsFileSaveIfChanged.
  if (path.empty()) return;
  std::string text;
  const VXDataReadResult result = VXDataReadWholeFile(path, SETTINGS_FILE_LIMIT, &text);
  if (result == VX_DATA_READ_OK) {
    std::vector<std::string> reports;
    sSettingsSaved = SettingsParse(text, path, &reports);
    for (const std::string& report : reports) std::printf("%s\n", report.c_str());
  } else if (result != VX_DATA_READ_MISSING) {
    std::printf("Settings: %s cannot be read: %s; the defaults hold\n", path.c_str(),
                VXDataReadResultText(result, errno).c_str());
  }
  // Also reached when the file is missing or unreadable; the record then still holds the defaults
  // set above.
  ApplyRecord(sSettingsSaved);
}

// Call after SettingsFileLoad, which would otherwise overwrite the choice and clear the flag.
void SettingsFileOverrideFullScreen(bool on)
{
  gFullScreenOn = sFullScreenAtStart = on;
  sFullScreenOverridden = true;
}

void SettingsFileOverrideAudioOffset(double ms)
{
  SoundSetAudioOffsetMs(ms);
  // Rounded because SettingsFileCurrent compares it with a rounded live value; an unrounded 12.34
  // would look like a player's change.
  sAudioOffsetAtStart = RoundedOffset(ms);
  sAudioOffsetOverridden = true;
}

// Not a pure read: it can end an override for good. If the file says on and the start option says
// off, the record says on. Once a call sees the player's switch to on, the override ends, and a
// later switch to off is saved.
SettingsRecord SettingsFileCurrent()
{
  SettingsRecord record;
  record.volumeLevel = gVolumeLevel;
  record.guidelineOn = gGuidelineOn;
  // A start option's value is this run's; once the player changes it, it is theirs.
  if (sFullScreenOverridden && gFullScreenOn != sFullScreenAtStart) sFullScreenOverridden = false;
  record.fullScreenOn = sFullScreenOverridden ? sSettingsSaved.fullScreenOn : gFullScreenOn;
  const double offset = RoundedOffset(SoundGetAudioOffsetMs());
  if (sAudioOffsetOverridden && offset != sAudioOffsetAtStart) sAudioOffsetOverridden = false;
  record.audioOffsetMs = sAudioOffsetOverridden ? sSettingsSaved.audioOffsetMs : offset;
  return record;
}

// The folders above the file, made private to the player as a configuration folder should be.
static bool MakeFolders(const std::string& path, int* error)
{
  // The search starts at 1 to skip the root slash. For "/a/b/settings" it makes "/a", then "/a/b",
  // and leaves the last part to the file write.
  for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    const std::string folder = path.substr(0, slash);
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
      *error = errno;
      return false;
    }
  }
  return true;
}

void SettingsFileSaveIfChanged()
{
  if (sSettingsPath.empty()) return;
  const SettingsRecord record = SettingsFileCurrent();
  // After a missing file the saved record holds the defaults, so no file is created until a
  // setting differs from them.
  if (record == sSettingsSaved) return;
  VXDataWriteReport report;
  int error = 0;
  const bool folders = MakeFolders(sSettingsPath, &error);
  if (folders && VXDataReplaceFile(sSettingsPath, SettingsFormat(record), &report)) {
    // Updated only on success, so after a failure the next call tries again, even though the
    // message is not repeated.
    sSettingsSaved = record;
    return;
  }
  if (sSettingsWriteReported) return;
  sSettingsWriteReported = true;
  if (!folders)
    std::printf("Settings: cannot save %s (making its folder: %s); the settings hold for this run only\n",
                sSettingsPath.c_str(), std::strerror(error));
  else
    std::printf("Settings: cannot save %s (%s: %s); the settings hold for this run only\n", sSettingsPath.c_str(),
                report.failedStep ? report.failedStep : "writing", std::strerror(report.error));
}

// Uses a getter because the offset is private to the sound wrapper and has no variable to register
// here.
VX_DEBUG_REGISTER
{
  VXDebugRegisterGetter("settings.audioOffsetMs", [](double* out) {
    *out = SoundGetAudioOffsetMs();
    return true;
  });
}
