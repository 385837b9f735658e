// The readers under fuzzing take a path: each input is written to one scratch file of the
// process, which the reader then opens as the game would.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

inline const char* FuzzInputPath(const char* suffix)
{
  static std::string path;
  if (path.empty()) {
    const char* dir = std::getenv("TMPDIR");
    path = std::string(dir && *dir ? dir : "/tmp") + "/tembral-fuzz-" + std::to_string(getpid()) + suffix;
  }
  return path.c_str();
}

inline const char* FuzzWriteInput(const uint8_t* data, size_t size, const char* suffix)
{
  const char* path = FuzzInputPath(suffix);
  FILE* f = std::fopen(path, "wb");
  if (!f) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);
  return path;
}
