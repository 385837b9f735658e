// The high-score files of the three levels: three lines an entry (score, combo, name), best
// first, no line break after the last name. Inserting the finished run, the order of entries,
// and emptying files. Every write replaces the file whole (a temporary file in the same
// folder, synced, renamed over it), so a crash or a full disk never leaves a torn table.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

struct HighScoreEntry
{
  std::string score;  // decimal text
  std::string combo;  // decimal text
  std::string name;   // four lower-case letters
};

// The run the name entry is about to save; kept after the save until the next one.
extern HighScoreEntry gNewHighScoreEntry;

constexpr int HIGHSCORE_LEVEL_NUM = 3;
extern const char* const HIGHSCORE_LEVEL_FILES[HIGHSCORE_LEVEL_NUM];  // level 1, 2, 3

// Reads the table of `path` (a game-folder path; the player's copy where the game folder is
// read-only, the shipped table until that copy exists), adds gNewHighScoreEntry, sorts and
// replaces the whole table, under the folder's lock so that two copies of the game saving at
// once both keep their entry. A new file is announced ("Create new highscore file!") once it
// is written; a failed read or write keeps the old file as it was and prints why.
void HighScoreInsertEntry(const char* path);
bool HighScoreEntryBefore(const HighScoreEntry& a, const HighScoreEntry& b);
std::ostream& HighScoreWriteEntry(std::ostream& stream, const HighScoreEntry& entry);
// F1 empties all three files, F2 to F4 one level's each; any of them restarts the state.
void HighScoreHandleResetKeys();
std::string UIntToString(uint32_t value);

// The pieces the operations are made of.
int64_t HighScoreParseScore(const std::string& field);  // as strtoll, clamped to 64 bits
std::vector<HighScoreEntry> HighScoreParseTable(const std::string& text);
std::string HighScoreFormatTable(const std::vector<HighScoreEntry>& entries);
// Replaces the file at path by one holding exactly bytes (through the game's file service),
// or leaves it untouched and prints a line saying why; true when the new contents are in place.
bool HighScoreReplaceFile(const char* path, const std::string& bytes);
