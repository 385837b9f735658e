#include "play/BeatChart.h"

#include <cctype>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "engine/VXDataPath.h"

// Reads characters into buf until `stop` is next (left in the stream), 127 characters are
// taken or the input ends. Taking none sets the stream's fail state, as a stream read would.
static void ReadField(std::istream& in, char* buf, char stop)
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
static bool OnlyWhiteSpaceLeft(std::istream& in)
{
  for (;;) {
    const int c = in.peek();
    if (c == std::char_traits<char>::eof()) return true;
    if (!std::isspace((unsigned char)c)) return false;
    in.get();
  }
}

// The record as the file holds it, without the line break left before it or a CR after it;
// a line break inside (a line without a bar runs into the next record) or another control
// character is written as an escape, so the message stays one line.
static std::string RecordText(const char* lane, const char* time)
{
  while (std::isspace((unsigned char)*lane)) ++lane;
  const std::string raw = std::string(lane) + "|" + time;
  std::string text;
  for (const char c : raw) {
    if (c == '\n')
      text += "\\n";
    else if (c == '\r')
      text += "\\r";
    else if (c == '\t')
      text += "\\t";
    else if ((unsigned char)c < 0x20 || c == 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", (unsigned char)c);
      text += hex;
    } else
      text += c;
  }
  return text;
}

// A time must be a number a float holds (atof gives nan, inf or a double beyond the float's
// range for "nan", "inf", "1e39" or a long run of digits, and 1e30 is a float but no song's
// time: such a note would never come and the level would never end); a lane must give a note x that the play
// field can place and judge. Returns why a record is refused, or null.
static const char* RecordFault(double lane, double time)
{
  if (!(std::fabs(time) <= FLT_MAX)) return "its time is not a finite number";
  if (!(std::fabs(time) <= BEAT_CHART_TIME_LIMIT)) return "its time lies beyond a day";
  if (!(std::fabs(lane) <= BEAT_CHART_LANE_LIMIT)) return "its lane is out of range";
  return nullptr;
}

BeatChart ReadBeatChart(const char* path)
{
  BeatChart chart;
  std::string text;
  const VXDataReadResult result = VXDataReadWholeFile(path, VX_DATA_FILE_LIMIT, &text);
  if (result != VX_DATA_READ_OK) {
    VXDataPrintUnreadable(path, result, errno);
    return chart;
  }
  std::istringstream in(std::move(text));
  char lane[128], time[128];
  bool first = true;
  for (int record = 1; in.good(); ++record) {
    // White space after a record ends the chart; an empty file still reads one (0, 0) note.
    if (!first && OnlyWhiteSpaceLeft(in)) break;
    first = false;
    ReadField(in, lane, '|');
    in.get();  // the bar
    ReadField(in, time, '\n');
    // Text mode: a CR before the line feed belongs to the line break.
    size_t len = std::char_traits<char>::length(time);
    if (len > 0 && time[len - 1] == '\r') time[len - 1] = '\0';
    const double laneValue = std::atof(lane), timeValue = std::atof(time);
    if (const char* fault = RecordFault(laneValue, timeValue)) {
      std::printf("Beats file %s, record %d \"%s\": %s; the record is skipped\n", path, record,
                  RecordText(lane, time).c_str(), fault);
      std::fflush(stdout);
      continue;
    }
    chart.push_back((float)laneValue);
    chart.push_back((float)timeValue);
  }
  return chart;
}

bool BeatChartAppend(const char* path, const Note* notes, int count)
{
  const std::string outPath = VXDataWritePath(path);
  VXDataFolderLock lock(outPath);
  std::string text;
  const VXDataReadResult read = VXDataReadWholeFile(VXDataReadPath(path), VX_DATA_FILE_LIMIT, &text);
  if (read != VX_DATA_READ_OK && read != VX_DATA_READ_MISSING) return false;
  // A file whose last record has no line break after it gets one, or the first new record
  // would run into that one.
  const bool needsBreak = !text.empty() && text.back() != '\n';
  for (int k = 0; k < count; ++k) {
    if (k > 0 || needsBreak) text += '\n';
    char record[64];
    std::snprintf(record, sizeof record, "%d|%g", (int)notes[k].lane, (double)notes[k].time);
    text += record;
  }
  return count == 0 || VXDataReplaceFile(outPath, text);
}
