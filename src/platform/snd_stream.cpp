// The window of a streamed sound that one channel plays: its worker decodes the sound in order
// with a decoder of its own, skips what lies before the window, fills the ring ahead of the
// channel and starts again from the beginning when the channel has gone back past what it kept.
// Threads: the main thread starts and ends streams and waits on them; the worker writes its
// ring; the mix reads it under the stream's mutex (see Stream in snd_internal.h).
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <exception>
#include <new>
#include <thread>

#include "platform/snd_internal.h"

namespace snd {

namespace {

// The worker, unless woken, looks again this often: the device callback moves the window
// without a word (it may not wait on anything), and the ring holds seconds ahead.
constexpr auto WORKER_LOOK_AGAIN = std::chrono::milliseconds(10);

std::atomic<int> sHeld{0};  // tests only
std::atomic<int> sPieceDelayUs{0};

// The first frame a reader may still need at `want` (for the spectrum), and the first the
// window keeps; both from the head's end on, which the sound's samples hold.
uint64_t NeedFrom(const Stream* st)
{
  const uint64_t from = st->want > STREAM_HISTORY_FRAMES ? st->want - STREAM_HISTORY_FRAMES : 0;
  return from > st->headFrames ? from : st->headFrames;
}
uint64_t KeepFrom(const Stream* st)
{
  const uint64_t from = st->want > STREAM_BEHIND_FRAMES ? st->want - STREAM_BEHIND_FRAMES : 0;
  return from > st->headFrames ? from : st->headFrames;
}

// Reached the end (or a fault, which ends the sound there; never before its head).
void MarkEnd(Stream* st)
{
  if (st->total == FRAMES_UNKNOWN || st->cursor < st->total)
    st->total = std::max<uint64_t>(st->cursor, st->headFrames);
  st->cursor = std::max(st->cursor, st->total);  // a fault before the head's end: nothing past it
  st->more.notify_all();
}

// Starts the decoder again at the sound's first frame; false when the file will not open.
bool Rewind(Stream* st, std::unique_lock<std::mutex>& lock)
{
  lock.unlock();
  DecoderClose(&st->decoder);
  const bool ok =
      DecoderOpenFd(SourceReopen(st->source, nullptr), SAMPLE_RATE, &st->decoder, nullptr) == RESULT_OK &&
      st->decoder.channels == st->channels;
  lock.lock();
  st->ringLo = st->cursor = 0;
  return ok;
}

void Run(Stream* st)
{
  std::unique_lock<std::mutex> lock(st->mutex);
  const int16_t* piece = nullptr;  // decoded, not placed yet: the frames from cursor on
  uint32_t pieceFrames = 0;
  bool open = false;
  while (!st->cancel) {
    if (sHeld.load(std::memory_order_relaxed)) {
      st->wake.wait_for(lock, std::chrono::milliseconds(1));
      continue;
    }
    const uint64_t need = NeedFrom(st), keep = KeepFrom(st);
    if (!open || need < st->ringLo) {  // what the channel needs is gone by: from the start again
      piece = nullptr;
      pieceFrames = 0;
      open = Rewind(st, lock);
      if (!open) {
        MarkEnd(st);
        st->wake.wait(lock, [&] { return st->cancel; });
        break;
      }
      continue;
    }
    const uint64_t limit =
        (keep & ~(uint64_t)(STREAM_BLOCK_FRAMES - 1)) + (uint64_t)STREAM_RING_BLOCKS * STREAM_BLOCK_FRAMES;
    if (st->cursor == st->total || st->cursor >= limit) {  // the end, or the ring is full
      st->wake.wait_for(lock, WORKER_LOOK_AGAIN);
      continue;
    }
    if (pieceFrames == 0) {
      lock.unlock();
      const int r = DecoderNext(&st->decoder, &piece, &pieceFrames);
      if (const int us = sPieceDelayUs.load(std::memory_order_relaxed))
        std::this_thread::sleep_for(std::chrono::microseconds(us));
      lock.lock();
      if (st->cursor + pieceFrames > DECODE_FRAMES_MAX)
        pieceFrames = (uint32_t)(DECODE_FRAMES_MAX - std::min<uint64_t>(st->cursor, DECODE_FRAMES_MAX));
      if (r != RESULT_OK || pieceFrames == 0) {
        pieceFrames = 0;
        MarkEnd(st);
      }
      continue;  // the window may have moved meanwhile
    }
    if (st->cursor < keep) {  // before the window: not kept
      const uint64_t skip = std::min<uint64_t>(pieceFrames, keep - st->cursor);
      st->cursor += skip;
      st->ringLo = st->cursor;
      piece += (size_t)skip * st->channels;
      pieceFrames -= (uint32_t)skip;
      continue;
    }
    // Into the ring up to its limit and the block's end. The block written may hold frames of
    // an older turn of the ring: those leave the window first.
    const uint64_t blockEnd = (st->cursor | (STREAM_BLOCK_FRAMES - 1)) + 1;
    const uint32_t n = (uint32_t)std::min<uint64_t>({pieceFrames, limit - st->cursor, blockEnd - st->cursor});
    const uint64_t block = st->cursor >> STREAM_BLOCK_SHIFT;
    if (block + 1 >= STREAM_RING_BLOCKS)
      st->ringLo = std::max(st->ringLo, (block + 1 - STREAM_RING_BLOCKS) * STREAM_BLOCK_FRAMES);
    int16_t* dst = st->Slot(st->cursor);
    lock.unlock();
    std::memcpy(dst, piece, sizeof(int16_t) * n * st->channels);
    lock.lock();
    st->cursor += n;
    st->touched = std::min<uint64_t>(std::max(st->touched, st->cursor - st->headFrames),
                                     (uint64_t)STREAM_RING_BLOCKS * STREAM_BLOCK_FRAMES);
    piece += (size_t)n * st->channels;
    pieceFrames -= n;
    st->more.notify_all();
  }
}

}  // namespace

Stream::~Stream()
{
  {
    std::lock_guard<std::mutex> lock(mutex);
    cancel = true;
  }
  wake.notify_all();
  if (worker.joinable()) worker.join();
  DecoderClose(&decoder);
  if (source >= 0) close(source);
}

std::unique_ptr<Stream> StartStream(Samples* head)
{
  std::unique_ptr<Stream> st(new (std::nothrow) Stream());
  if (!st) return nullptr;
  st->channels = head->channels;
  st->headFrames = head->decoded.load(std::memory_order_acquire);
  st->want = 0;
  st->ring = MapBlock((size_t)STREAM_RING_BLOCKS * STREAM_BLOCK_FRAMES * st->channels * sizeof(int16_t));
  st->source = SourceReopen(head->source, head->path.c_str());
  if (!st->ring || st->source < 0) return nullptr;
  try {
    st->worker = std::thread([p = st.get()] { Run(p); });
  } catch (const std::exception&) {
    return nullptr;
  }
  return st;
}

uint64_t StreamAvail(const Stream* st, uint64_t frame)
{
  uint64_t held = 0;
  if (frame < st->headFrames) {
    held = st->headFrames - frame;
    frame = st->headFrames;
  }
  if (frame >= st->ringLo && frame < st->cursor) held += st->cursor - frame;
  return held;
}

const int16_t* StreamRun(const Stream* st, const Samples* head, uint64_t frame, uint32_t* run)
{
  if (frame < st->headFrames) {
    const int16_t* p = head->Run(frame, run);
    *run = (uint32_t)std::min<uint64_t>(*run, st->headFrames - frame);
    return p;
  }
  if (frame < st->ringLo || frame >= st->cursor) {
    *run = 0;
    return nullptr;
  }
  const uint64_t blockEnd = (frame | (STREAM_BLOCK_FRAMES - 1)) + 1;
  *run = (uint32_t)(std::min(blockEnd, st->cursor) - frame);
  return st->Slot(frame);
}

uint64_t StreamWait(Stream* st, uint64_t want, uint64_t from, uint64_t count)
{
  std::unique_lock<std::mutex> lock(st->mutex);
  st->want = want;
  uint64_t held = 0;
  const auto there = [&] {
    held = StreamAvail(st, from);
    return held >= count || (st->total != FRAMES_UNKNOWN && from + held >= st->total);
  };
  if (there()) return held;  // the usual case: the worker is well ahead, and looks again soon
  st->wake.notify_all();
  st->more.wait(lock, there);
  return held;
}

uint64_t HistoryFrom(uint64_t frame)
{
  return frame > STREAM_HISTORY_FRAMES ? frame - STREAM_HISTORY_FRAMES : 0;
}

bool StreamWaitAt(Stream* st, uint64_t frame)
{
  const uint64_t from = HistoryFrom(frame);
  return StreamWait(st, frame, from, frame - from + 1) > frame - from;
}

uint64_t StreamedLength(Samples* head)
{
  if (head->length != FRAMES_UNKNOWN) return head->length;
  Decoder d;
  uint64_t frames = head->decoded.load(std::memory_order_acquire);
  if (DecoderOpenFd(SourceReopen(head->source, head->path.c_str()), SAMPLE_RATE, &d, nullptr) == RESULT_OK) {
    frames = 0;
    const int16_t* pcm = nullptr;
    uint32_t n = 0;
    while (frames < DECODE_FRAMES_MAX && DecoderNext(&d, &pcm, &n) == RESULT_OK && n > 0) frames += n;
    frames = std::min<uint64_t>(frames, DECODE_FRAMES_MAX);
    DecoderClose(&d);
    frames = std::max<uint64_t>(frames, head->decoded.load(std::memory_order_acquire));
  }
  head->length = frames;
  return frames;
}

size_t StreamBytes(Stream* st)
{
  std::lock_guard<std::mutex> lock(st->mutex);
  return (size_t)st->touched * st->channels * sizeof(int16_t);
}

// The streams of channels that ended or were stopped go, their workers first; never under the
// mix lock.
void ReapStreams(System* s)
{
  std::unique_ptr<Stream> done[CHANNEL_NUM_MAX];
  int n = 0;
  {
    MixLock lock(s);
    for (int i = 0; i < CHANNEL_NUM_MAX; ++i)
      if (s->streams[i] && s->channels[i].stream != s->streams[i].get()) done[n++] = std::move(s->streams[i]);
  }
  for (int i = 0; i < n; ++i) done[i].reset();
}

void HoldStreamsForTests(bool held) { sHeld.store(held ? 1 : 0); }
void SlowStreamsForTests(int microsecondsPerPiece) { sPieceDelayUs.store(microsecondsPerPiece); }

}  // namespace snd
