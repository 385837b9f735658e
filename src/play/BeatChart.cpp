#include "play/BeatChart.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>

// Reads characters into buf until `stop` is next (left in the stream), 127 characters are
// taken or the input ends. Taking none sets the stream's fail state, as a stream read would.
static void ReadField(std::ifstream& in, char* buf, char stop)
{
  int n = 0;
  while (n < 127) {
    const int c = in.peek();
    if (c == std::char_traits<char>::eof()) {
      in.setstate(std::ios::eofbit);
      break;
    }
    if (c == stop) break;
    buf[n++] = (char)in.get();
  }
  buf[n] = '\0';
  if (n == 0) in.setstate(std::ios::failbit);
}

// Nothing but white space left: the chart is over. (Without this, the line break after the
// last record would read as one more note of lane 0 at time 0, which can only be missed.)
static bool OnlyWhiteSpaceLeft(std::ifstream& in)
{
  for (;;) {
    const int c = in.peek();
    if (c == std::char_traits<char>::eof()) return true;
    if (!std::isspace((unsigned char)c)) return false;
    in.get();
  }
}

BeatChart ReadBeatChart(const char* path)
{
  BeatChart chart;
  std::ifstream in(path, std::ios::in | std::ios::binary);
  if (in.fail() || in.bad()) std::printf("Unable to open file");
  char buf[128];
  bool first = true;
  while (in.good()) {
    // White space after a record ends the chart; an empty file still reads one (0, 0) note.
    if (!first && OnlyWhiteSpaceLeft(in)) break;
    first = false;
    ReadField(in, buf, '|');
    chart.push_back((float)std::atof(buf));
    in.get();  // the bar
    ReadField(in, buf, '\n');
    // Text mode: a CR before the line feed belongs to the line break.
    size_t len = std::char_traits<char>::length(buf);
    if (len > 0 && buf[len - 1] == '\r') buf[len - 1] = '\0';
    chart.push_back((float)std::atof(buf));
  }
  return chart;
}
