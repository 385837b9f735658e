#include "scores/HighScoreStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

static void PrintFailure(const char* path, const char* step)
{
  std::printf("Highscore file %s not saved: %s failed (%s)\n", path, step, std::strerror(errno));
  std::fflush(stdout);
}

static bool WriteAll(int fd, const std::string& bytes)
{
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    done += (size_t)n;
  }
  return true;
}

static std::string FolderOf(const std::string& path)
{
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool HighScoreReplaceFile(const char* path, const std::string& bytes)
{
  std::string temp = std::string(path) + ".new-XXXXXX";
  const int fd = mkstemp(temp.data());
  if (fd < 0) {
    PrintFailure(path, "creating the temporary file");
    return false;
  }
  // The new file keeps the old one's permissions (mkstemp makes it private).
  struct stat old;
  const mode_t mode = stat(path, &old) == 0 ? (old.st_mode & 07777) : 0644;
  const char* failed = nullptr;
  if (fchmod(fd, mode) != 0)
    failed = "setting its permissions";
  else if (!WriteAll(fd, bytes))
    failed = "writing";
  else if (fsync(fd) != 0)
    failed = "syncing";
  int stepErrno = errno;
  if (close(fd) != 0 && !failed) failed = "closing", stepErrno = errno;
  if (!failed && rename(temp.c_str(), path) != 0) failed = "renaming", stepErrno = errno;
  if (failed) {
    unlink(temp.c_str());
    errno = stepErrno;
    PrintFailure(path, failed);
    return false;
  }
  // The rename is only durable once the folder's entry is on disk too.
  const int dir = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY);
  if (dir < 0 || fsync(dir) != 0) {
    std::printf("Highscore file %s saved, but its folder could not be synced (%s)\n", path,
                std::strerror(errno));
    std::fflush(stdout);
  }
  if (dir >= 0) close(dir);
  return true;
}

enum class ReadResult
{
  OK,
  MISSING,
  FAILED
};

static ReadResult ReadWholeFile(const char* path, std::string* text)
{
  const int fd = open(path, O_RDONLY);
  if (fd < 0) return errno == ENOENT ? ReadResult::MISSING : ReadResult::FAILED;
  char buf[4096];
  for (;;) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int readErrno = errno;
      close(fd);
      errno = readErrno;
      return ReadResult::FAILED;
    }
    if (n == 0) break;
    text->append(buf, (size_t)n);
  }
  close(fd);
  return ReadResult::OK;
}

void HighScoreInsertEntry(const char* path)
{
  std::string text;
  switch (ReadWholeFile(path, &text)) {
    case ReadResult::MISSING: {
      std::printf("Create new highscore file!\n");
      std::fflush(stdout);
      const int fd = open(path, O_WRONLY | O_CREAT | O_EXCL, 0644);
      if (fd >= 0) close(fd);
      break;
    }
    case ReadResult::FAILED:
      // A table that exists but cannot be read is kept, not replaced by this run alone.
      std::printf("Highscore file %s not saved: reading it failed (%s)\n", path, std::strerror(errno));
      std::fflush(stdout);
      return;
    case ReadResult::OK:
      break;
  }
  std::vector<HighScoreEntry> entries = HighScoreParseTable(text);
  entries.push_back(gNewHighScoreEntry);
  std::stable_sort(entries.begin(), entries.end(), HighScoreEntryBefore);
  HighScoreReplaceFile(path, HighScoreFormatTable(entries));
}

void HighScoreHandleResetKeys()
{
  static const uint8_t KEYS[4] = {VK_F1, VK_F2, VK_F3, VK_F4};
  for (int k = 0; k < 4; ++k) {
    if (!VXInputCheckTriggered(KEYS[k])) continue;
    for (int level = 0; level < HIGHSCORE_LEVEL_NUM; ++level)
      if (k == 0 || k == level + 1) HighScoreReplaceFile(VXDataWritePath(HIGHSCORE_LEVEL_FILES[level]).c_str(), "");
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
