/*
 * Ties each mount to the lifetime of an object, after moving the process into its own mount
 * namespace. A mount error is kept in failure, which also turns off the destructor's unmount.
 */
#include "private_mounts.h"

#include <sched.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>

namespace fs = std::filesystem;

namespace {

// The test process's own mount namespace, made once; mounts there never reach the machine.
bool EnterPrivateNamespace(std::string* failure)
{
  // -1 means not tried yet; afterwards 0 or the errno stays, so later callers get the same answer.
  static int error = -1;
  if (error < 0) {
    error = 0;
    // A new namespace can inherit shared propagation; without MS_PRIVATE, mounts could spread back
    // to the parent.
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
      error = errno;
  }
  if (error != 0) *failure = std::string("unshare: ") + std::strerror(error);
  return error == 0;
}

}  // namespace

TinyDisk::TinyDisk(const fs::path& folder, size_t bytes) : at(folder)
{
  fs::create_directories(at);
  if (!EnterPrivateNamespace(&failure)) return;
  const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
  if (mount("tembral-test", at.c_str(), "tmpfs", 0, options.c_str()) != 0)
    failure = std::string("mount tmpfs: ") + std::strerror(errno);
}

TinyDisk::~TinyDisk()
{
  if (failure.empty()) umount2(at.c_str(), MNT_DETACH);
}

bool TinyDisk::Resize(size_t bytes)
{
  const std::string options = "size=" + std::to_string(bytes);
  return failure.empty() && mount(nullptr, at.c_str(), nullptr, MS_REMOUNT, options.c_str()) == 0;
}

ReadOnlyView::ReadOnlyView(const fs::path& folder) : at(folder)
{
  if (!EnterPrivateNamespace(&failure)) return;
  if (mount(at.c_str(), at.c_str(), nullptr, MS_BIND, nullptr) != 0) {
    failure = std::string("bind mount: ") + std::strerror(errno);
    return;
  }
  // The first bind ignores MS_RDONLY, so read-only needs this remount, which MS_BIND limits to
  // this mount point.
  if (mount(nullptr, at.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
    failure = std::string("read-only remount: ") + std::strerror(errno);
    // Undone here because the destructor skips a view with failure set.
    umount2(at.c_str(), MNT_DETACH);
  }
}

ReadOnlyView::~ReadOnlyView()
{
  if (failure.empty()) umount2(at.c_str(), MNT_DETACH);
}
