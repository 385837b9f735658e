#include "engine/VXDataPath.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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

static std::string FolderOf(const std::string& path)
{
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

std::string VXDataChooseWritePath(const std::string& relative, bool gameFileWritable,
                                  const std::string& userFolder)
{
  if (gameFileWritable || userFolder.empty()) return relative;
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
  return !RefusesWriting(FolderOf(path)) && !RefusesWriting(path);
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
  if (!MakeFolders(FolderOf(path)) || access(path.c_str(), F_OK) == 0) return;
  std::ifstream in(shipped, std::ios::binary);
  if (!in) return;
  // Copied whole or not at all: a half copy would stand for the shipped file from then on.
  const std::string part = path + ".part";
  std::ofstream copy(part, std::ios::binary | std::ios::trunc);
  if (in.peek() != std::ifstream::traits_type::eof()) copy << in.rdbuf();
  copy.close();
  if (!copy || std::rename(part.c_str(), path.c_str()) != 0) std::remove(part.c_str());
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

bool VXDataOpenFile(std::ifstream* in, const char* path)
{
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return false;
  in->open(path, std::ios::binary);
  return in->is_open();
}
