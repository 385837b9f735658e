// Decoded samples in blocks that never move, the cache that shares one decoded copy per file,
// and the decode worker. Threads: the main thread loads, looks up and drops; each sound's worker
// appends to that sound's samples only, publishing through its atomics. No mix lock but where
// a rewind must know nothing plays the sound.
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <thread>

#include "platform/snd_internal.h"

namespace snd {

namespace {

// The filler's side: appends frames and tells waiters. False when the sound can take no more
// (its memory ran out, or it reached the longest a sound may be).
bool AppendSamples(Samples* d, const int16_t* pcm, uint32_t frames)
{
  uint32_t have = d->decoded.load(std::memory_order_relaxed);  // only the filler writes it
  bool room = true;
  const uint32_t most = d->streamed ? d->firstFrames : DECODE_FRAMES_MAX;  // a head ends with its block
  if ((uint64_t)have + frames > most) {
    frames = most - have;
    room = false;
  }
  while (frames > 0) {
    const uint32_t block = have < d->firstFrames ? 0 : 1 + ((have - d->firstFrames) >> BLOCK_SHIFT);
    if (!d->blocks[block]) {
      const size_t bytes =
          (size_t)(block == 0 ? d->firstFrames : BLOCK_FRAMES) * d->channels * sizeof(int16_t);
      d->blocks[block] = MapBlock(bytes);
      if (!d->blocks[block]) {
        room = false;
        break;
      }
      d->mappedBytes.fetch_add(bytes, std::memory_order_relaxed);
    }
    uint32_t run = 0;
    int16_t* dst = const_cast<int16_t*>(d->Run(have, &run));
    const uint32_t n = frames < run ? frames : run;
    std::memcpy(dst, pcm, sizeof(int16_t) * n * d->channels);
    have += n;
    pcm += (size_t)n * d->channels;
    frames -= n;
  }
  d->decoded.store(have, std::memory_order_release);
  {
    std::lock_guard<std::mutex> lock(d->mutex);
  }  // a waiter is either waiting or sees it
  d->more.notify_all();
  return room;
}

std::atomic<int> sFinishDelayMs{0};  // tests only

void FinishSamples(Samples* d)
{
  if (const int ms = sFinishDelayMs.load(std::memory_order_relaxed))
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  DecoderClose(&d->decoder);
  d->done.store(true, std::memory_order_release);
  {
    std::lock_guard<std::mutex> lock(d->mutex);
  }
  d->more.notify_all();
}

// Decodes the next piece; false at the end (or a fault, which ends the sound there).
bool DecodePiece(Samples* d)
{
  const int16_t* pcm = nullptr;
  uint32_t frames = 0;
  if (DecoderNext(&d->decoder, &pcm, &frames) != RESULT_OK || frames == 0) return false;
  return AppendSamples(d, pcm, frames);
}

void DecodeRest(Samples* d)
{
  while (!d->cancel.load(std::memory_order_relaxed) && DecodePiece(d)) {}
  FinishSamples(d);
}

size_t IdleBytes(const System* s)
{
  size_t bytes = 0;
  for (const CacheEntry& e : s->cache)
    if (e.used && e.refs == 0 && !e.dropPending) bytes += SampleBytes(e.samples.get());
  return bytes;
}

// Decodes the first piece of an opened sound (all of it when it is short) and starts the
// worker for the rest.
int BeginDecoding(Samples* d)
{
  d->deferred = false;
  if (!d->decoder.file) {  // waited for its first play without a decoder: it opens again
    uint64_t estimate = 0;
    const int r =
        DecoderOpenFd(SourceReopen(d->source, d->path.c_str()), SAMPLE_RATE, &d->decoder, &estimate);
    if (r != RESULT_OK) return r;
    if (d->decoder.channels != d->channels) return ERR_FORMAT;
  }
  if (!d->streamed && d->source >= 0) {  // a short sound is decoded whole by this decoder
    close(d->source);
    d->source = -1;
  }
  const int16_t* pcm = nullptr;
  uint32_t frames = 0;
  int r = DecoderNext(&d->decoder, &pcm, &frames);
  if (r != RESULT_OK) return r;
  if (frames == 0) return ERR_FILE_EMPTY;
  if (!AppendSamples(d, pcm, frames) && d->decoded.load(std::memory_order_relaxed) == 0) return ERR_MEMORY;
  if (d->streamed) {
    // The head, here: the load takes a millisecond or two longer and every play starts at
    // once. A sound that ends within it is a short one after all.
    while (d->decoded.load(std::memory_order_relaxed) < d->firstFrames && DecodePiece(d)) {}
    bool ended = d->decoded.load(std::memory_order_relaxed) < d->firstFrames;
    if (!ended) {  // as long as the head exactly? One more piece tells.
      const int16_t* more = nullptr;
      uint32_t extra = 0;
      ended = DecoderNext(&d->decoder, &more, &extra) != RESULT_OK || extra == 0;
    }
    if (ended) d->streamed = false;
    FinishSamples(d);
    return RESULT_OK;
  }
  if (d->estimate > 0 && d->estimate <= DECODE_AT_ONCE_FRAMES) {
    DecodeRest(d);
  } else {
    try {
      d->worker = std::thread([d] { DecodeRest(d); });
    } catch (const std::exception&) {  // no thread to be had: decode it here instead
      DecodeRest(d);
    }
  }
  return RESULT_OK;
}

}  // namespace

// Blocks until the first `frames` frames are decoded or the sound is complete.
uint64_t WaitDecoded(Samples* d, uint64_t frames, bool* done)
{
  uint64_t ready = Ready(d, done);
  if (*done || ready >= frames) return ready;
  std::unique_lock<std::mutex> lock(d->mutex);
  d->more.wait(lock, [&] {
    ready = Ready(d, done);
    return *done || ready >= frames;
  });
  return ready;
}

Block MapBlock(size_t bytes)
{
  void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return Block(p == MAP_FAILED ? nullptr : (int16_t*)p, BlockUnmap{bytes});
}

Samples::~Samples()
{
  cancel.store(true, std::memory_order_relaxed);
  if (worker.joinable()) worker.join();
  DecoderClose(&decoder);
  if (source >= 0) close(source);
}

// What the sound holds in memory: its blocks as mapped.
size_t SampleBytes(const Samples* d) { return d->mappedBytes.load(std::memory_order_relaxed); }

void DropEntry(CacheEntry* e)
{
  e->used = false;
  e->stale = false;
  e->dropPending = false;
  e->key.clear();
  e->refs = 0;
  e->keepRefs = 0;
  e->samples.reset();  // stops its worker first
}

// A long sound held only by loads that decode on play, and playing on no channel, goes back
// to waiting for its next play: its samples are freed and decoded again then (the same ones).
void RewindOnPlayEntries(System* s)
{
  for (CacheEntry& e : s->cache) {
    if (!e.used || e.stale || e.refs == 0 || e.keepRefs > 0 || !e.samples || e.samples->deferred) continue;
    bool done;
    const uint64_t frames = Ready(e.samples.get(), &done);
    if (done && frames <= KEEP_IDLE_FRAMES_MAX && !e.samples->streamed)
      continue;  // short ones stay, as when released
    {
      MixLock lock(s);
      bool playing = false;
      for (int i = 0; i < s->channelNum && !playing; ++i)
        playing = s->channels[i].active && s->channels[i].samples == e.samples.get();
      if (playing) continue;
    }
    std::unique_ptr<Samples> fresh;
    if (StartDecode(e.key.c_str(), true, &fresh) == RESULT_OK) e.samples = std::move(fresh);
  }
}

// The long sounds released since the last update that no load has taken up again.
void DropPendingEntries(System* s)
{
  for (CacheEntry& e : s->cache)
    if (e.used && e.refs == 0 && e.dropPending) DropEntry(&e);
}

void TrimCache(System* s)
{
  for (;;) {
    if (IdleBytes(s) <= CACHE_IDLE_BYTES_MAX) return;
    CacheEntry* oldest = nullptr;
    for (CacheEntry& e : s->cache)
      if (e.used && e.refs == 0 && (!oldest || e.lastUse < oldest->lastUse)) oldest = &e;
    if (!oldest) return;
    DropEntry(oldest);
  }
}

// A free cache slot, evicting the idle entry used longest ago if every slot is taken.
CacheEntry* FreeEntry(System* s)
{
  CacheEntry* oldest = nullptr;
  for (CacheEntry& e : s->cache) {
    if (!e.used) return &e;
    if (e.refs == 0 && (!oldest || e.lastUse < oldest->lastUse)) oldest = &e;
  }
  if (oldest) DropEntry(oldest);
  return oldest;
}

// A sound loaded to be decoded on its first play starts now. A failure now (the file went
// bad since its load) leaves it empty and finished: it plays as silence.
void EnsureDecoding(Samples* d)
{
  if (!d || !d->deferred) return;
  if (BeginDecoding(d) != RESULT_OK) FinishSamples(d);
}

// Opens and checks the file and, unless it is deferred, begins decoding it. Returns a result
// code; the load's errors all show here.
int StartDecode(const char* path, bool deferred, std::unique_ptr<Samples>* out)
{
  std::unique_ptr<Samples> d(new (std::nothrow) Samples());
  if (!d) return ERR_MEMORY;
  int r = SourceOpen(path, &d->source);
  if (r != RESULT_OK) return r;
  r = DecoderOpenFd(SourceReopen(d->source, path), SAMPLE_RATE, &d->decoder, &d->estimate);
  if (r != RESULT_OK) return r;
  d->channels = d->decoder.channels;
  d->deferred = deferred;
  d->streamed = d->estimate == 0 || d->estimate > STREAM_FRAMES_MIN;
  // A streamed sound's head ends with its first block; a short one's block is sized to the
  // header's length, with room for an MP3's frame or two more than it tells.
  d->firstFrames = d->streamed ? HEAD_FRAMES : (uint32_t)(d->estimate + d->estimate / 64 + 1152);
  try {
    d->path = path;
  } catch (const std::bad_alloc&) {
    return ERR_MEMORY;
  }
  if (deferred) {
    DecoderClose(&d->decoder);  // checked; until its first play it holds only the open file
    *out = std::move(d);
    return RESULT_OK;
  }
  if ((r = BeginDecoding(d.get())) != RESULT_OK) return r;
  *out = std::move(d);
  return RESULT_OK;
}

void DelayDecodeFinishForTests(int milliseconds) { sFinishDelayMs.store(milliseconds); }

}  // namespace snd
