// The attacks of a sound ("onsets"), found by libaubio on the samples our own decoder gives,
// mixed to one channel at the mixer's rate. Runs on any thread; touches nothing shared.
#pragma once

#include <vector>

namespace snd {

struct OnsetSettings
{
  const char* method;  // aubio's detection function: "specflux", "hfc", "complex", ...
  int bufferFrames;    // analysis window
  int hopFrames;       // step between two analyses: the grid before aubio's peak interpolation
  float threshold;     // peak-picking threshold (aubio's scale; higher finds fewer)
  float silenceDb;     // quieter windows hold no onset
  float minGapMs;      // two onsets at least this far apart
};

// The settings the game and its tools use (why these: the note beside the definition).
extern const OnsetSettings ONSET_SETTINGS;

// Decodes the file and appends every onset (seconds from the sound's first sample, rising) to
// *onsets, which is cleared first; *seconds (may be null) gets the sound's length. Returns a result code of
// snd.h: the decoder's for a file it cannot open or read, ERR_INVALID_PARAM for settings aubio refuses,
// ERR_MEMORY.
int DetectOnsets(const char* path, const OnsetSettings& settings, std::vector<double>* onsets,
                 double* seconds);

}  // namespace snd
