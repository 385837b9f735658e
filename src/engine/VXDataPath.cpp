#include "engine/VXDataPath.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

static const char* const GAME_FOLDER_MARK = "meshes/ostrel_main.txt";

static bool IsGameFolder(const std::string& folder)
{
  return access((folder + "/" + GAME_FOLDER_MARK).c_str(), R_OK) == 0;
}

static std::string ExecutableFolder()
{
  std::vector<char> buf(4096);
  const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  if (n <= 0) return "";
  std::string path(buf.data(), (size_t)n);
  return path.substr(0, path.rfind('/'));
}

bool VXDataEnterGameFolder()
{
  if (IsGameFolder(".")) return true;
  const std::string exe = ExecutableFolder();
  std::vector<std::string> candidates;
#ifdef TEMBRAL_GAME_DIR_FROM_BIN
  if (!exe.empty()) candidates.push_back(exe + "/" + TEMBRAL_GAME_DIR_FROM_BIN);
#endif
#ifdef TEMBRAL_SOURCE_DIR
  candidates.push_back(std::string(TEMBRAL_SOURCE_DIR) + "/game");
#endif
  for (const std::string& folder : candidates)
    if (IsGameFolder(folder) && chdir(folder.c_str()) == 0) return true;
  return false;
}

std::string VXDataUserFolder()
{
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/tembral";
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return std::string(home) + "/.local/share/tembral";
  return "";
}

static std::string WithoutDotSlash(const std::string& relative)
{
  return relative.rfind("./", 0) == 0 ? relative.substr(2) : relative;
}

std::string VXDataFolderOf(const std::string& path)
{
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string VXDataChooseWritePath(const std::string& relative, bool gameFileWritable,
                                  const std::string& userFolder)
{
  // An absolute path names no file of the game folder: it is written where it is.
  if (gameFileWritable || userFolder.empty() || relative.rfind('/', 0) == 0) return relative;
  return userFolder + "/" + WithoutDotSlash(relative);
}

// Only a folder or file that is there and refuses writing counts as read-only; a folder the
// game folder lacks is its own fault, and the writer reports it as it always has.
static bool RefusesWriting(const std::string& path)
{
  return access(path.c_str(), W_OK) != 0 && (errno == EACCES || errno == EROFS || errno == EPERM);
}

bool VXDataCanWrite(const std::string& path)
{
  return !RefusesWriting(VXDataFolderOf(path)) && !RefusesWriting(path);
}

static bool MakeFolders(const std::string& folder)
{
  for (size_t at = 1; at <= folder.size(); ++at) {
    if (at < folder.size() && folder[at] != '/') continue;
    const std::string part = folder.substr(0, at);
    if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
  }
  return true;
}

void VXDataPrepareUserCopy(const std::string& shipped, const std::string& path)
{
  if (!MakeFolders(VXDataFolderOf(path))) return;
  // Under the lock: another copy of the game may be making the same copy, or saving into it.
  VXDataFolderLock lock(path);
  struct stat st;
  if (lstat(path.c_str(), &st) == 0) return;
  std::string bytes;
  if (VXDataReadWholeFile(shipped, VX_DATA_FILE_LIMIT, &bytes) != VX_DATA_READ_OK) return;
  VXDataReplaceFile(path, bytes);
}

// Where the game writes `relative` on this machine, prepared or not.
static std::string WriteTarget(const std::string& relative)
{
  return VXDataChooseWritePath(relative, VXDataCanWrite(relative), VXDataUserFolder());
}

std::string VXDataWritePath(const std::string& relative)
{
  const std::string path = WriteTarget(relative);
  if (path != relative) VXDataPrepareUserCopy(relative, path);
  return path;
}

std::string VXDataReadPath(const std::string& relative)
{
  const std::string path = WriteTarget(relative);
  return access(path.c_str(), F_OK) == 0 ? path : relative;
}

VXDataReadResult VXDataReadWholeFile(const std::string& path, size_t limit, std::string* out)
{
  out->clear();
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? VX_DATA_READ_MISSING : VX_DATA_READ_FAILED;
  struct stat st;
  VXDataReadResult result = VX_DATA_READ_OK;
  if (fstat(fd, &st) != 0)
    result = VX_DATA_READ_FAILED;
  else if (!S_ISREG(st.st_mode))
    result = VX_DATA_READ_NOT_REGULAR;
  else if ((unsigned long long)st.st_size > limit)
    result = VX_DATA_READ_TOO_LARGE;
  if (result == VX_DATA_READ_OK) {
    out->reserve((size_t)st.st_size);
    char buf[65536];
    for (;;) {
      const ssize_t n = read(fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        result = VX_DATA_READ_FAILED;
        break;
      }
      if (n == 0) break;
      if (out->size() + (size_t)n > limit) {  // it grew while being read
        result = VX_DATA_READ_TOO_LARGE;
        break;
      }
      out->append(buf, (size_t)n);
    }
  }
  const int error = errno;
  close(fd);
  errno = error;
  if (result != VX_DATA_READ_OK) {
    out->clear();
    out->shrink_to_fit();
  }
  return result;
}

std::string VXDataReadResultText(VXDataReadResult result, int error)
{
  switch (result) {
    case VX_DATA_READ_OK:
      return "it was read";
    case VX_DATA_READ_NOT_REGULAR:
      return "it is not a regular file";
    case VX_DATA_READ_TOO_LARGE:
      return "it is larger than " + std::to_string(VX_DATA_FILE_LIMIT >> 20) + " MiB";
    case VX_DATA_READ_MISSING:
    case VX_DATA_READ_FAILED:
      break;
  }
  return std::strerror(error);
}

void VXDataPrintUnreadable(const char* path, VXDataReadResult result, int error)
{
  if (result == VX_DATA_READ_TOO_LARGE)
    std::printf("Unable to open file %s: %s\n", path, VXDataReadResultText(result, error).c_str());
  else
    std::printf("Unable to open file");
  std::fflush(stdout);
}

// The folder locks this thread holds: a nested lock of the same folder (the same device and
// inode, whatever the path's spelling) counts up instead of waiting for itself.
struct HeldFolderLock
{
  int fd = -1;
  dev_t dev = 0;
  ino_t ino = 0;
  int depth = 0;
};
static const int HELD_LOCK_NUM = 8;
static thread_local HeldFolderLock sHeldLocks[HELD_LOCK_NUM];

VXDataFolderLock::VXDataFolderLock(const std::string& path)
{
  const int fd = open(VXDataFolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  struct stat st;
  if (fd < 0) return;
  if (fstat(fd, &st) != 0) {
    close(fd);
    return;
  }
  int freeSlot = -1;
  for (int k = 0; k < HELD_LOCK_NUM; ++k) {
    HeldFolderLock& held = sHeldLocks[k];
    if (held.depth > 0 && held.dev == st.st_dev && held.ino == st.st_ino) {
      close(fd);
      ++held.depth;
      slot_ = k;
      return;
    }
    if (held.depth == 0 && freeSlot < 0) freeSlot = k;
  }
  int status;
  while ((status = flock(fd, LOCK_EX)) != 0 && errno == EINTR) {}
  if (status != 0 || freeSlot < 0) {  // a folder that cannot be locked (some network file systems)
    close(fd);
    return;
  }
  sHeldLocks[freeSlot] = {fd, st.st_dev, st.st_ino, 1};
  slot_ = freeSlot;
}

VXDataFolderLock::~VXDataFolderLock()
{
  if (slot_ < 0) return;
  HeldFolderLock& held = sHeldLocks[slot_];
  if (--held.depth > 0) return;
  close(held.fd);  // closing the last descriptor releases the lock
  held = HeldFolderLock{};
}

static bool WriteAll(int fd, const std::string& bytes)
{
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    done += (size_t)n;
  }
  return true;
}

static const char TEMP_MARK[] = ".new-";
static const size_t TEMP_SUFFIX_LEN = 6;  // mkstemp's XXXXXX

// Temporary files of `path` that a killed save left behind. Only called under the folder's
// lock, when no save of this game can be between its mkstemp and its rename.
static void RemoveStaleTemporaries(const std::string& path)
{
  const std::string folder = VXDataFolderOf(path);
  const size_t slash = path.rfind('/');
  const std::string prefix = (slash == std::string::npos ? path : path.substr(slash + 1)) + TEMP_MARK;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.size() != prefix.size() + TEMP_SUFFIX_LEN || name.compare(0, prefix.size(), prefix) != 0)
      continue;
    struct stat st;
    const std::string stale = folder + "/" + name;
    if (lstat(stale.c_str(), &st) == 0 && S_ISREG(st.st_mode)) unlink(stale.c_str());
  }
  closedir(dir);
}

static bool Fail(VXDataWriteReport* report, const char* step, int error)
{
  report->failedStep = step;
  report->error = error;
  return false;
}

bool VXDataReplaceFile(const std::string& path, const std::string& bytes, VXDataWriteReport* report)
{
  VXDataWriteReport local;
  if (!report) report = &local;
  *report = VXDataWriteReport{};
  VXDataFolderLock lock(path);
  RemoveStaleTemporaries(path);

  std::string temp = path + TEMP_MARK + "XXXXXX";
  const int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return Fail(report, "creating the temporary file", errno);
  // One rule for every file the game writes: the mode of the file it replaces (a link's
  // target), else private to the player.
  struct stat old;
  const mode_t mode = stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode) ? (old.st_mode & 07777) : 0600;
  const char* failed = nullptr;
  if (fchmod(fd, mode) != 0)
    failed = "setting its permissions";
  else if (!WriteAll(fd, bytes))
    failed = "writing";
  else if (fsync(fd) != 0)
    failed = "syncing";
  int stepErrno = errno;
  if (close(fd) != 0 && !failed) failed = "closing", stepErrno = errno;
  if (!failed && rename(temp.c_str(), path.c_str()) != 0) failed = "renaming", stepErrno = errno;
  if (failed) {
    unlink(temp.c_str());
    return Fail(report, failed, stepErrno);
  }
  // The rename is only durable once the folder's entry is on disk too.
  const int dir = open(VXDataFolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0 || fsync(dir) != 0) report->folderSyncError = errno;
  if (dir >= 0) close(dir);
  return true;
}
