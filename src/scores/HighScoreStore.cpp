#include "scores/HighScoreStore.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "engine/GameStateManager.h"
#include "engine/VXDataPath.h"
#include "engine/VXDebug.h"
#include "engine/VXInput.h"

HighScoreEntry gNewHighScoreEntry;

const char* const HIGHSCORE_LEVEL_FILES[HIGHSCORE_LEVEL_NUM] = {
    "./meshes/ostrel_highscore_level1.txt",
    "./meshes/ostrel_highscore_level2.txt",
    "./meshes/ostrel_highscore_level3.txt",
};

std::string UIntToString(uint32_t value) { return std::to_string(value); }

int64_t HighScoreParseScore(const std::string& field)
{
  return (int64_t)std::strtoll(field.c_str(), nullptr, 10);  // clamps to the 64-bit limits
}

// A combo is a number when it is all decimal digits; numbers compare by value, whatever
// their length or leading zeros, and every number ranks above every other text.
static bool IsNumber(const std::string& text)
{
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

static int CompareCombos(const std::string& a, const std::string& b)
{
  const bool na = IsNumber(a), nb = IsNumber(b);
  if (na != nb) return na ? 1 : -1;
  if (!na) return a.compare(b);
  const std::string da = a.substr(std::min(a.find_first_not_of('0'), a.size()));
  const std::string db = b.substr(std::min(b.find_first_not_of('0'), b.size()));
  if (da.size() != db.size()) return da.size() < db.size() ? -1 : 1;
  return da.compare(db);
}

bool HighScoreEntryBefore(const HighScoreEntry& a, const HighScoreEntry& b)
{
  const int64_t sa = HighScoreParseScore(a.score), sb = HighScoreParseScore(b.score);
  if (sa != sb) return sa > sb;
  return CompareCombos(a.combo, b.combo) > 0;
}

std::ostream& HighScoreWriteEntry(std::ostream& stream, const HighScoreEntry& entry)
{
  return stream << HighScoreParseScore(entry.score) << '\n' << entry.combo << '\n' << entry.name;
}

std::vector<HighScoreEntry> HighScoreParseTable(const std::string& text)
{
  std::vector<HighScoreEntry> entries;
  std::istringstream in(text);
  while (in) {
    HighScoreEntry e;
    in >> e.score >> e.combo >> e.name;  // a token past the end leaves its field empty
    if (!e.score.empty() || !e.combo.empty() || !e.name.empty()) entries.push_back(e);
  }
  return entries;
}

std::string HighScoreFormatTable(const std::vector<HighScoreEntry>& entries)
{
  std::ostringstream out;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (i > 0) out << '\n';
    HighScoreWriteEntry(out, entries[i]);
  }
  return out.str();
}

static void PrintFailure(const std::string& path, const char* step, const std::string& why)
{
  std::printf("Highscore file %s not saved: %s failed (%s)\n", path.c_str(), step, why.c_str());
  std::fflush(stdout);
}

bool HighScoreReplaceFile(const char* path, const std::string& bytes)
{
  VXDataWriteReport report;
  if (!VXDataReplaceFile(path, bytes, &report)) {
    PrintFailure(path, report.failedStep, std::strerror(report.error));
    return false;
  }
  if (report.folderSyncError != 0) {
    std::printf("Highscore file %s saved, but its folder could not be synced (%s)\n", path,
                std::strerror(report.folderSyncError));
    std::fflush(stdout);
  }
  return true;
}

void HighScoreInsertEntry(const char* path)
{
  // The player's copy of a shipped table is made (or made again after a failure) before the
  // save; until it exists, the save starts from the shipped entries the player can see.
  const std::string target = VXDataWritePath(path);
  // Another copy of the game saving into the same table waits, so neither entry is lost.
  VXDataFolderLock lock(target);
  const std::string source = VXDataReadPath(path);
  std::string text;
  const VXDataReadResult read = VXDataReadWholeFile(source, VX_DATA_FILE_LIMIT, &text);
  if (read != VX_DATA_READ_OK && read != VX_DATA_READ_MISSING) {
    // A table that exists but cannot be read is kept, not replaced by this run alone.
    PrintFailure(target, "reading it", VXDataReadResultText(read, errno));
    return;
  }
  std::vector<HighScoreEntry> entries = HighScoreParseTable(text);
  entries.push_back(gNewHighScoreEntry);
  std::stable_sort(entries.begin(), entries.end(), HighScoreEntryBefore);
  if (HighScoreReplaceFile(target.c_str(), HighScoreFormatTable(entries)) && read == VX_DATA_READ_MISSING) {
    std::printf("Create new highscore file!\n");
    std::fflush(stdout);
  }
}

void HighScoreHandleResetKeys()
{
  static const uint8_t KEYS[4] = {VK_F1, VK_F2, VK_F3, VK_F4};
  for (int k = 0; k < 4; ++k) {
    if (!VXInputCheckTriggered(KEYS[k])) continue;
    for (int level = 0; level < HIGHSCORE_LEVEL_NUM; ++level)
      if (k == 0 || k == level + 1)
        HighScoreReplaceFile(VXDataWritePath(HIGHSCORE_LEVEL_FILES[level]).c_str(), "");
    gGameStateNext = STATE_RESTART;
  }
}

// The pending entry for the harness: score and combo as numbers, the name letter by letter
// (character codes); "none" where a field is not a number or the name is shorter.
static bool ReadNumberField(const std::string& field, double* out)
{
  if (!IsNumber(field)) return false;
  *out = std::strtod(field.c_str(), nullptr);
  return true;
}

template <int I>
static bool ReadNameLetter(double* out)
{
  if (gNewHighScoreEntry.name.size() <= (size_t)I) return false;
  *out = (unsigned char)gNewHighScoreEntry.name[I];
  return true;
}

VX_DEBUG_REGISTER
{
  VXDebugRegisterGetter("gNewHighScoreEntry.score",
                        [](double* out) { return ReadNumberField(gNewHighScoreEntry.score, out); });
  VXDebugRegisterGetter("gNewHighScoreEntry.combo",
                        [](double* out) { return ReadNumberField(gNewHighScoreEntry.combo, out); });
  VXDebugRegisterGetter("gNewHighScoreEntry.name[0]", ReadNameLetter<0>);
  VXDebugRegisterGetter("gNewHighScoreEntry.name[1]", ReadNameLetter<1>);
  VXDebugRegisterGetter("gNewHighScoreEntry.name[2]", ReadNameLetter<2>);
  VXDebugRegisterGetter("gNewHighScoreEntry.name[3]", ReadNameLetter<3>);
}
