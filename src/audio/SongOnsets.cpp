/*
 * Finds a song's onsets, either at once on the calling thread or on a worker whose result stays in
 * a map for the whole run. Request and Wait go through Start, which makes the entry and its worker
 * on first use, while Peek only looks. The worker fills its entry without the lock, so readers
 * touch the onsets only after done is set or the thread is joined.
 */
#include "audio/SongOnsets.h"

#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "audio/SoundSystem.h"
#include "platform/snd.h"
#include "platform/snd_onsets.h"

namespace {

struct Search
{
  SongOnsets onsets;
  // Stored with release once onsets is complete and loaded with acquire in Peek, so whoever sees
  // true also sees the whole result.
  std::atomic<bool> done{false};
  std::thread worker;
  ~Search()
  {
    if (worker.joinable()) worker.join();  // a search still running at exit ends first
  }
};

std::mutex sSearchesLock;
std::map<std::string, std::unique_ptr<Search>> sSearches;  // by path, for the whole run

void Detect(const char* path, SongOnsets* out)
{
  out->result = snd::DetectOnsets(path, snd::ONSET_SETTINGS, &out->times, &out->seconds);
}

// The game's paths are relative to its folder; the tests move between folders.
std::string Key(const char* path)
{
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  return error ? std::string(path) : absolute.lexically_normal().string();
}

Search* Start(const char* path)
{
  std::lock_guard<std::mutex> lock(sSearchesLock);
  std::unique_ptr<Search>& search = sSearches[Key(path)];
  // A failed search keeps its entry too, with the code in result, so each song is tried once a
  // run.
  if (!search) {
    search = std::make_unique<Search>();
    Search* s = search.get();
    // The path is copied because the caller's pointer may be gone before the worker reads it.
    s->worker = std::thread([s, p = std::string(path)] {
      Detect(p.c_str(), &s->onsets);
      s->done.store(true, std::memory_order_release);
    });
  }
  return search.get();
}

}  // namespace

SongOnsets SongOnsetsFind(const char* path)
{
  SongOnsets onsets;
  Detect(path, &onsets);
  if (onsets.result != snd::RESULT_OK) SoundPrintError(onsets.result);
  return onsets;
}

void SongOnsetsRequest(const char* path) { Start(path); }

const SongOnsets* SongOnsetsPeek(const char* path)
{
  std::lock_guard<std::mutex> lock(sSearchesLock);
  const auto found = sSearches.find(Key(path));
  if (found == sSearches.end() || !found->second->done.load(std::memory_order_acquire)) return nullptr;
  return &found->second->onsets;
}

const SongOnsets* SongOnsetsWait(const char* path)
{
  Search* search = Start(path);
  {
    std::lock_guard<std::mutex> lock(sSearchesLock);
    if (search->worker.joinable() && search->worker.get_id() != std::this_thread::get_id())
      search->worker.join();
  }
  return &search->onsets;
}
