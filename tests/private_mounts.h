// File systems of a test's own: a tiny tmpfs (a disk that fills up on demand) and read-only
// views of a folder, mounted in a mount namespace of the test process, so nothing shows
// outside it and everything goes when the process ends. Needs root (CAP_SYS_ADMIN); a test
// that cannot mount skips with a line saying why.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <string>

// A tmpfs of `bytes` at `at` (created if missing), unmounted by the destructor.
struct TinyDisk
{
  std::filesystem::path at;
  std::string failure;  // empty when mounted
  TinyDisk(const std::filesystem::path& folder, size_t bytes);
  ~TinyDisk();
  TinyDisk(const TinyDisk&) = delete;
  TinyDisk& operator=(const TinyDisk&) = delete;
  bool Resize(size_t bytes);  // more room, or less (never below what it holds)
};

// `folder` seen read-only (a read-only bind mount over itself) until the destructor.
struct ReadOnlyView
{
  std::filesystem::path at;
  std::string failure;
  explicit ReadOnlyView(const std::filesystem::path& folder);
  ~ReadOnlyView();
  ReadOnlyView(const ReadOnlyView&) = delete;
  ReadOnlyView& operator=(const ReadOnlyView&) = delete;
};

#define SKIP_UNLESS_MOUNTED(mount)                                                    \
  if (!(mount).failure.empty())                                                       \
  GTEST_SKIP() << "cannot mount a file system of the test's own (" << (mount).failure \
               << "): run the tests as root to check this"
