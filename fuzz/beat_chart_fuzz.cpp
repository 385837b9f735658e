// Fuzzes the beats-file reader: whatever the file holds, the chart is whole lane,time pairs,
// every time a finite float and every lane inside the reader's limit.
#include <cmath>
#include <cstdlib>

#include "FuzzInput.h"
#include "play/BeatChart.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const BeatChart chart = ReadBeatChart(FuzzWriteInput(data, size, ".txt"));
  if (chart.size() % 2 != 0) std::abort();
  for (size_t k = 0; k < chart.size(); k += 2) {
    if (!(std::fabs(chart[k]) <= BEAT_CHART_LANE_LIMIT)) std::abort();
    if (!std::isfinite(chart[k + 1])) std::abort();
  }
  return 0;
}
