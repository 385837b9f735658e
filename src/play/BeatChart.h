// Beat charts: the notes of one song as lane,time pairs read from a beats file.
#pragma once

#include <vector>

// Element 2k is the lane of note k (1 = A ... 6 = L), element 2k + 1 its due time in seconds.
using BeatChart = std::vector<float>;

struct Note
{
  float lane;
  float time;
};

BeatChart ReadBeatChart(const char* path);
