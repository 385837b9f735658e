// What a listener heard from the game on a real sound server, against what the game's notes
// showed. Three commands:
//   tembral-sound-check record RAW TIMES   < raw 48 kHz stereo s16 (parec of the sink's monitor)
//       keeps the samples in RAW and, per piece read, "FRAMES_SO_FAR MONOTONIC_NS" in TIMES, so
//       every recorded frame can be placed on the clock the game's own lines are stamped with;
//   tembral-sound-check stamp OUT            < the game's standard output
//       writes each line to OUT behind the monotonic time it arrived at (and passes it on);
//   tembral-sound-check check SONG RAW TIMES STAMPED MAX_MS [MAX_DRIFT_MS]  (env SINK_LATENCY_US: below)
//       finds the song in the recording and prints the runs of digital silence inside it (gaps)
//       and, over the song's first and last ten seconds (the median of the lines there), how far
//       the music as heard was from the song position the notes showed at that moment (the game's "Clock:" lines; without them, the
//       song's start line and the frame clock). Exit 0 when there is no gap, both differences
//       are within MAX_MS milliseconds (the end's within MAX_END_MS if set) and the end's differs
//       from the start's by MAX_DRIFT_MS at most (default MAX_MS); 1 when not, 2 on unreadable
//       input.
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/snd_decode.h"

namespace {

constexpr int RATE = 48000;
constexpr int GAP_FRAMES_MIN = 48;  // a millisecond of exact zeros: no music does that

int64_t NowNs()
{
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (int64_t)ts.tv_sec * 1000000000 + ts.tv_nsec;
}

int Record(const char* rawPath, const char* timesPath)
{
  std::FILE* raw = std::fopen(rawPath, "wb");
  std::FILE* times = std::fopen(timesPath, "w");
  if (!raw || !times) return 2;
  std::vector<char> buf(4096);
  uint64_t bytes = 0;
  size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), stdin)) > 0) {
    const int64_t now = NowNs();
    std::fwrite(buf.data(), 1, n, raw);
    bytes += n;
    std::fprintf(times, "%llu %lld\n", (unsigned long long)(bytes / 4), (long long)now);
    std::fflush(raw);
    std::fflush(times);
  }
  std::fclose(raw);
  std::fclose(times);
  return 0;
}

int Stamp(const char* outPath)
{
  std::FILE* out = std::fopen(outPath, "w");
  if (!out) return 2;
  std::string line;
  while (std::getline(std::cin, line)) {
    std::fprintf(out, "%.6f %s\n", (double)NowNs() / 1e9, line.c_str());
    std::fflush(out);
    std::cout << line << '\n' << std::flush;
  }
  std::fclose(out);
  return 0;
}

// Mono, as floats, of interleaved stereo s16.
std::vector<float> Mono(const int16_t* pcm, size_t frames, int channels)
{
  std::vector<float> m(frames);
  for (size_t i = 0; i < frames; ++i)
    m[i] = channels == 2 ? 0.5f * ((float)pcm[2 * i] + (float)pcm[2 * i + 1]) : (float)pcm[i];
  return m;
}

// The lag (frames, within [lo, hi]) at which rec[at + lag ...] best matches ref[from ...] over
// `len` frames: coarse on every 8th frame, then exact around the best.
double Correlation(const std::vector<float>& a, size_t ai, const std::vector<float>& b, size_t bi, size_t len,
                   int stride)
{
  double ab = 0, aa = 0, bb = 0;
  for (size_t k = 0; k < len; k += stride) {
    const double x = a[ai + k], y = b[bi + k];
    ab += x * y;
    aa += x * x;
    bb += y * y;
  }
  return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0.0;
}

bool FindLag(const std::vector<float>& ref, size_t from, const std::vector<float>& rec, int64_t at, size_t len,
             int range, int* lag, double* score)
{
  double best = -2;
  int bestLag = 0;
  for (int pass = 0; pass < 2; ++pass) {
    const int stride = pass == 0 ? 8 : 1;
    const int lo = pass == 0 ? -range : bestLag - 16, hi = pass == 0 ? range : bestLag + 16;
    const int step = pass == 0 ? 4 : 1;
    if (pass == 1) best = -2;
    for (int l = lo; l <= hi; l += step) {
      const int64_t start = at + l;
      if (start < 0 || (size_t)start + len > rec.size() || from + len > ref.size()) continue;
      const double c = Correlation(ref, from, rec, (size_t)start, len, stride);
      if (c > best) {
        best = c;
        bestLag = l;
      }
    }
  }
  *lag = bestLag;
  *score = best;
  return best > 0.5;
}

struct ClockLine
{
  double at;     // monotonic seconds
  double song;   // the song position the notes showed
  double mixed;  // how far the mixer had played the song (NaN: not told)
  double heard;  // where the sound layer said the listener was (NaN: not told)
};

int Check(const char* songPath, const char* rawPath, const char* timesPath, const char* stampedPath,
          double maxMs, double maxDriftMs)
{
  snd::DecodedSound song;
  if (snd::DecodeFile(songPath, RATE, &song) != 0) {
    std::printf("cannot decode %s\n", songPath);
    return 2;
  }
  const std::vector<float> ref = Mono(song.pcm.data(), song.frames, song.channels);

  std::vector<int16_t> raw;
  {
    std::ifstream in(rawPath, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    raw.assign(bytes.size() / 2, 0);
    if (!raw.empty()) std::memcpy(raw.data(), bytes.data(), raw.size() * 2);
  }
  const size_t recFrames = raw.size() / 2;
  const std::vector<float> rec = Mono(raw.data(), recFrames, 2);

  // Recorded frame n was captured at t0 + n / RATE: each piece arrives after its last frame,
  // so the earliest arrival less its length bounds t0 (the capture's own latency is small).
  double t0 = 1e300;
  {
    std::ifstream in(timesPath);
    unsigned long long frames;
    long long ns;
    while (in >> frames >> ns) t0 = std::min(t0, (double)ns / 1e9 - (double)frames / RATE);
  }
  // The monitor records a frame when the sink takes it; it is heard when the sink has played
  // what it took before (SINK_LATENCY_US, as the server reports it).
  if (const char* sink = std::getenv("SINK_LATENCY_US")) t0 += std::atof(sink) / 1e6;
  if (t0 > 1e299 || recFrames == 0) {
    std::printf("no recording\n");
    return 2;
  }

  // The notes' clock: "Clock:" lines, or the frame clock from the line that started the song.
  std::vector<ClockLine> clock;
  double songStartLine = -1;
  {
    std::ifstream in(stampedPath);
    std::string line;
    const std::string songName = std::strrchr(songPath, '/') ? std::strrchr(songPath, '/') + 1 : songPath;
    while (std::getline(in, line)) {
      double stamp = std::atof(line.c_str());
      const size_t sp = line.find(' ');
      const std::string text = sp == std::string::npos ? "" : line.substr(sp + 1);
      double at, play, pos, heard = NAN, mixed = NAN;
      if (std::sscanf(text.c_str(), "Clock: at %lf play %lf song %lf heard %lf mixed %lf", &at, &play, &pos, &heard,
                      &mixed) >= 3)
        clock.push_back({at, pos, mixed, heard});
      else if (songStartLine < 0 && text == "FMOD Playing " + songName)
        songStartLine = stamp;
    }
  }
  const bool frameClock = clock.empty();
  if (frameClock && songStartLine > 0)
    for (double s = 0; s < (double)song.frames / RATE; s += 1.0) clock.push_back({songStartLine + s, s, NAN, NAN});
  if (clock.empty()) {
    std::printf("no clock lines and no song start line\n");
    return 2;
  }

  // Where the song lies in the recording: its first loud stretch found near the first line.
  size_t songFrom = 0;
  while (songFrom < recFrames && rec[songFrom] == 0.0f) ++songFrom;
  const double songSeconds = (double)song.frames / RATE;

  // Gaps: runs of exact zeros inside the song that the song itself does not have there.
  int gaps = 0;
  int64_t gapFrames = 0;
  {
    size_t refZeroRuns = 0;
    for (size_t i = 0, run = 0; i < ref.size(); ++i) {
      run = ref[i] == 0.0f ? run + 1 : 0;
      if (run == GAP_FRAMES_MIN && i > (size_t)RATE && i + RATE < ref.size()) ++refZeroRuns;
    }
    const size_t end = std::min(recFrames, songFrom + song.frames - (size_t)RATE);
    for (size_t i = songFrom + RATE / 10, run = 0; i < end; ++i) {
      if (raw[2 * i] == 0 && raw[2 * i + 1] == 0) {
        if (++run == GAP_FRAMES_MIN) ++gaps;
      } else {
        if (run >= (size_t)GAP_FRAMES_MIN) gapFrames += (int64_t)run;
        run = 0;
      }
    }
    std::printf("gaps %d (%.1f ms of silence) in the song; the song itself has %zu such runs\n", gaps,
                gapFrames * 1000.0 / RATE, refZeroRuns);
    gaps -= (int)refZeroRuns;
    if (gaps < 0) gaps = 0;
  }

  // Drift: at a line, the notes showed song position S at time T; the recording at T holds
  // the song at S + lag. Positive: the music is heard later than the notes show it.
  const size_t window = RATE / 2;
  auto lagAt = [&](double at, double songPos, double* ms) {
    const double recAt = (at - t0) * RATE;
    const double refAt = songPos * RATE;
    if (std::isnan(songPos) || refAt < 0 || refAt + window > ref.size()) return false;
    int lag;
    double score;
    if (!FindLag(ref, (size_t)refAt, rec, (int64_t)std::llround(recAt), window, RATE / 2, &lag, &score))
      return false;
    *ms = lag * 1000.0 / RATE;
    return true;
  };
  auto driftAt = [&](const ClockLine& c, double* ms) { return lagAt(c.at, c.song, ms); };
  if (std::getenv("SOUND_CHECK_TRACE"))  // every line's difference, for a look at the whole song
    for (const ClockLine& c : clock) {
      double ms;
      double heardMs = NAN;
      if (driftAt(c, &ms)) {
        lagAt(c.at, c.heard, &heardMs);
        std::printf("at song %.3f s: %+.2f ms (the sound layer's listener %+.2f)\n", c.song, ms, heardMs);
      }
    }
  // At the start and at the end: the median of the lines in the song's first and last ten
  // seconds (one line may fall on a frame that came late).
  auto medianOf = [&](double from, double to, bool ofHeard = false) {
    std::vector<double> v;
    for (const ClockLine& c : clock) {
      double ms;
      if (c.song >= from && c.song < to && (ofHeard ? lagAt(c.at, c.heard, &ms) : driftAt(c, &ms))) v.push_back(ms);
    }
    if (v.empty()) return (double)NAN;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : 0.5 * (v[v.size() / 2 - 1] + v[v.size() / 2]);
  };
  // How late the mix is heard, as recorded: at a line the mixer had reached `mixed` while the
  // listener was at song - lag.
  {
    std::vector<double> v;
    for (const ClockLine& c : clock) {
      double ms;
      if (!std::isnan(c.mixed) && c.song >= 1.0 && driftAt(c, &ms)) v.push_back((c.mixed - c.song) * 1000.0 + ms);
    }
    std::sort(v.begin(), v.end());
    if (!v.empty())
      std::printf("heard after mixing, as recorded: median %.1f ms (%.1f .. %.1f over %zu lines)\n", v[v.size() / 2],
                  v.front(), v.back(), v.size());
  }
  if (!clock.empty() && !std::isnan(clock.back().heard))  // the sound layer's part of it, the play clock's aside
    std::printf("the sound layer's listener against the recording: start %+.2f ms, end %+.2f ms\n",
                medianOf(1.0, 11.0, true), medianOf(songSeconds - 12.0, songSeconds - 2.0, true));
  const double startMs = medianOf(1.0, 11.0);
  const double endMs = medianOf(songSeconds - 12.0, songSeconds - 2.0);
  const double driftMs = endMs - startMs;
  const char* endLimitText = std::getenv("MAX_END_MS");
  std::printf("music against notes (%s): start %+.2f ms (limit %.1f), end %+.2f ms (limit %.1f), drift over "
              "the song %+.2f ms (limit %.1f)\n",
              frameClock ? "frame clock" : "play clock lines", startMs, maxMs, endMs,
              endLimitText ? std::atof(endLimitText) : maxMs, driftMs, maxDriftMs);
  // The end may be allowed more than the start (MAX_END_MS): what drifts adds to what the
  // estimate missed.
  const char* endLimit = std::getenv("MAX_END_MS");
  const double maxEndMs = endLimit ? std::atof(endLimit) : maxMs;
  // MAX_GAPS: dropouts a play may have and still pass (default none).
  const char* gapLimit = std::getenv("MAX_GAPS");
  const int maxGaps = gapLimit ? std::atoi(gapLimit) : 0;
  if (gaps > 0) std::printf("%d dropouts (at most %d allowed)\n", gaps, maxGaps);
  const bool ok = gaps <= maxGaps && std::fabs(startMs) <= maxMs && std::fabs(endMs) <= maxEndMs &&
                  std::fabs(driftMs) <= maxDriftMs;
  std::printf("%s\n", ok ? "PASS" : "FAIL");
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
  if (argc == 4 && !std::strcmp(argv[1], "record")) return Record(argv[2], argv[3]);
  if (argc == 3 && !std::strcmp(argv[1], "stamp")) return Stamp(argv[2]);
  if ((argc == 7 || argc == 8) && !std::strcmp(argv[1], "check"))
    return Check(argv[2], argv[3], argv[4], argv[5], std::atof(argv[6]), std::atof(argv[argc == 8 ? 7 : 6]));
  std::fprintf(stderr,
               "usage: tembral-sound-check record RAW TIMES | stamp OUT | check SONG RAW TIMES STAMPED MAX_MS [MAX_DRIFT_MS]\n");
  return 2;
}
