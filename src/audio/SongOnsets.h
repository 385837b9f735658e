// The onsets (attacks) of a song, for the level designer: found by the sound layer once per
// song, on a worker thread, and kept for the run, so a state can ask for them at Init and
// draw them once found.
#pragma once

#include <vector>

struct SongOnsets
{
  int result = 0;             // the sound layer's result code (0: found)
  std::vector<double> times;  // seconds from the song's first sample, rising
  double seconds = 0.0;       // the song's length
};

// Finds them now, on this thread, for a tool; nothing is kept. Prints the sound layer's
// message when the song cannot be read.
SongOnsets SongOnsetsFind(const char* path);
// Starts finding them on a worker unless they are known or under way.
void SongOnsetsRequest(const char* path);
// The song's onsets once found, else null; never waits.
const SongOnsets* SongOnsetsPeek(const char* path);
// The same, waiting for the worker (requesting them first if nobody has).
const SongOnsets* SongOnsetsWait(const char* path);
