// The player's settings file: the volume, the guideline, full screen and the audio offset as
// "key = value" lines a person can read and edit, read at start and written (through the
// file service) when a screen is left with a change. A missing file means the defaults; a
// line the game cannot read is reported in one line and that setting keeps its default.
#pragma once

#include <string>
#include <vector>

struct SettingsRecord
{
  int volumeLevel = 10;
  bool guidelineOn = true;
  bool fullScreenOn = true;
  double audioOffsetMs = 0.0;
  bool operator==(const SettingsRecord&) const = default;
};

constexpr double SETTINGS_AUDIO_OFFSET_MAX_MS = 1000.0;  // either way; Bluetooth needs ~250

// The file's text to a record: every line that is not blank, a comment ("# ...") or a valid
// "key = value" adds one report line ("Settings: FILE line N: ...") to *reports.
SettingsRecord SettingsParse(const std::string& text, const std::string& path, std::vector<std::string>* reports);
std::string SettingsFormat(const SettingsRecord& record);

// $XDG_CONFIG_HOME/tembral/settings, else ~/.config/tembral/settings; empty when neither
// can be named (XDG folders are absolute; a relative one is ignored).
std::string SettingsFileDefaultPath();

// Reads `path` into the settings (an empty path: none, the defaults stay and nothing is ever
// written); prints the reports.
void SettingsFileLoad(const std::string& path);
// A start option for this run: the choice applies now, and is saved only if the player
// changes it in the game.
void SettingsFileOverrideFullScreen(bool on);
void SettingsFileOverrideAudioOffset(double ms);
// Writes the file when the settings differ from what it holds. A folder that cannot be made
// or written is reported once a run; the game plays on with the settings it has.
void SettingsFileSaveIfChanged();
// The settings as the next save would write them.
SettingsRecord SettingsFileCurrent();
