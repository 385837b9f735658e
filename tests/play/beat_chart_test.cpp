// Reading beats files: pairing by bars, the leftovers of a line, and the end of the chart;
// appending to them, read back by the same reader.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "play/BeatChart.h"

namespace {

std::string WriteChart(const std::string& name, const std::string& text)
{
  const std::string path = ::testing::TempDir() + "/" + std::to_string(getpid()) + "_" + name;
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

struct ChartCase
{
  const char* name;
  std::string text;
  std::vector<float> chart;
  std::string out = "";  // what the reader prints, "@" standing for the file's path
};

std::string WithPath(std::string text, const std::string& path)
{
  for (size_t at; (at = text.find('@')) != std::string::npos;) text.replace(at, 1, path);
  return text;
}

std::string Skipped(int record, const std::string& text, const char* why)
{
  return "Beats file @, record " + std::to_string(record) + " \"" + text + "\": " + why +
         "; the record is skipped\n";
}
const char* const BAD_TIME = "its time is not a finite number";
const char* const BEYOND_A_DAY = "its time lies beyond a day";
const char* const BAD_LANE = "its lane is out of range";

class ReadBeatChartTest : public ::testing::TestWithParam<ChartCase>
{};

TEST_P(ReadBeatChartTest, ReadsPairs)
{
  const ChartCase& c = GetParam();
  const std::string path = WriteChart(std::string("chart_") + c.name + ".txt", c.text);
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(ReadBeatChart(path.c_str()), c.chart);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), WithPath(c.out, path));
}

INSTANTIATE_TEST_SUITE_P(
    Files, ReadBeatChartTest,
    ::testing::Values(
        ChartCase{"two_records", "1|4.5\n3|5.25", {1, 4.5f, 3, 5.25f}},
        // White space after the last record ends the chart: no phantom note of lane 0 at time 0.
        ChartCase{"trailing_break", "1|4.5\n3|5.25\n", {1, 4.5f, 3, 5.25f}},
        ChartCase{"trailing_white_space", "1|4.5\n3|5.25\n\n  \t\n", {1, 4.5f, 3, 5.25f}},
        ChartCase{"crlf", "1|4.5\r\n3|5.25\r\n", {1, 4.5f, 3, 5.25f}},
        ChartCase{"empty_line_between", "1|4.5\n\n3|5.25", {1, 4.5f, 3, 5.25f}},
        ChartCase{"line_without_bar_merges", "abc\n2|7", {0, 7}},
        ChartCase{"junk_after_number", "2|3.5xyz", {2, 3.5f}},
        ChartCase{"negative_and_zero_times", "1|-1\n2|0", {1, -1, 2, 0}},
        ChartCase{"field_without_number", "x|2\n4|y", {0, 2, 4, 0}},
        ChartCase{"editor_float_format", "6|123.457\n5|1e+02", {6, 123.457f, 5, 100}},
        // A lane field longer than 127 characters: the 128th character is taken as the bar.
        ChartCase{"long_field", std::string(126, ' ') + "12|3", {1, 0}},
        // An empty file still reads one note: the first lane is appended before the loop ends.
        ChartCase{"empty_file", "", {0, 0}},
        // Times a float cannot hold: the record goes, the rest of the chart stays.
        ChartCase{"nan_time", "1|4.5\n2|nan\n3|5.25", {1, 4.5f, 3, 5.25f}, Skipped(2, "2|nan", BAD_TIME)},
        ChartCase{"inf_times",
                  "2|inf\r\n1|-INFINITY\r\n3|2",
                  {3, 2},
                  Skipped(1, "2|inf", BAD_TIME) + Skipped(2, "1|-INFINITY", BAD_TIME)},
        ChartCase{"beyond_float",
                  "1|1e39\n2|3.5e38\n3|3e38",
                  {},
                  Skipped(1, "1|1e39", BAD_TIME) + Skipped(2, "2|3.5e38", BAD_TIME) +
                      Skipped(3, "3|3e38", BEYOND_A_DAY)},
        // A float, but no song's time: the level would never end. A day is the bound.
        ChartCase{"beyond_a_day",
                  "1|86400\n2|86400.5\n3|1e30\n4|-1e30\n5|-86400",
                  {1, 86400, 5, -86400},
                  Skipped(2, "2|86400.5", BEYOND_A_DAY) + Skipped(3, "3|1e30", BEYOND_A_DAY) +
                      Skipped(4, "4|-1e30", BEYOND_A_DAY)},
        ChartCase{"digit_run",
                  "1|2\n4|" + std::string(60, '9'),
                  {1, 2},
                  Skipped(2, "4|" + std::string(60, '9'), BAD_TIME)},
        // Lanes: far outside every level, or not numbers at all, are skipped; the ones a level
        // has no key for still fall (and can only be missed), up to the limit.
        ChartCase{"lanes_out_of_range",
                  "1000000000|4\ninf|2\nnan|3\n-1000.5|5\n2|6",
                  {2, 6},
                  Skipped(1, "1000000000|4", BAD_LANE) + Skipped(2, "inf|2", BAD_LANE) +
                      Skipped(3, "nan|3", BAD_LANE) + Skipped(4, "-1000.5|5", BAD_LANE)},
        ChartCase{
            "lanes_in_range", "0|1\n2.5|2\n7|3\n1000|4\n-1000|5", {0, 1, 2.5f, 2, 7, 3, 1000, 4, -1000, 5}},
        // The text is shown on one line: a line without a bar runs into the next record.
        ChartCase{
            "text_on_one_line", "abc\n2|nan\t\x01\n3|4", {3, 4}, Skipped(1, "abc\\n2|nan\\t\\x01", BAD_TIME)},
        ChartCase{"nothing_left",
                  "nan|1\n2|nan",
                  {},
                  Skipped(1, "nan|1", BAD_LANE) + Skipped(2, "2|nan", BAD_TIME)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReadBeatChartMissing, EmptyChartAndOneMessage)
{
  ::testing::internal::CaptureStdout();
  const BeatChart chart = ReadBeatChart("./no/such/beats.txt");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Unable to open file");
  EXPECT_TRUE(chart.empty());
}

// A directory opens as a stream on Linux; it must read as a file that cannot be opened, not
// as a chart of one note at time 0.
TEST(ReadBeatChartMissing, ADirectoryIsAFileThatCannotBeOpened)
{
  ::testing::internal::CaptureStdout();
  const BeatChart chart = ReadBeatChart(::testing::TempDir().c_str());
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Unable to open file");
  EXPECT_TRUE(chart.empty());
}

std::string ReadText(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// What is there before, what is appended, and the whole file after.
struct AppendCase
{
  const char* name;
  const char* before;  // nullptr: no file yet
  std::vector<Note> notes;
  const char* after;
};

class BeatChartAppendTest : public ::testing::TestWithParam<AppendCase>
{};

TEST_P(BeatChartAppendTest, AddsRecordsTheReaderTakesBack)
{
  const AppendCase& c = GetParam();
  const std::string path = ::testing::TempDir() + "/" + std::to_string(getpid()) + "_append_" + c.name;
  std::remove(path.c_str());
  if (c.before) WriteChart(std::string("append_") + c.name, c.before);
  ASSERT_TRUE(BeatChartAppend(path.c_str(), c.notes.data(), (int)c.notes.size()));
  EXPECT_EQ(ReadText(path), c.after);

  ::testing::internal::CaptureStdout();
  const BeatChart chart = ReadBeatChart(path.c_str());
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  ASSERT_GE(chart.size(), 2 * c.notes.size());
  const size_t first = chart.size() - 2 * c.notes.size();
  for (size_t k = 0; k < c.notes.size(); ++k) {
    EXPECT_EQ(chart[first + 2 * k], c.notes[k].lane) << k;
    // Six significant digits: a thousandth of a second for times up to 1000 s.
    EXPECT_NEAR(chart[first + 2 * k + 1], c.notes[k].time, 1e-3) << k;
  }
  std::remove(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(
    Files, BeatChartAppendTest,
    ::testing::Values(AppendCase{"new_file", nullptr, {{1, 19.5f}, {6, 20.25f}}, "1|19.5\n6|20.25"},
                      AppendCase{"after_a_line_break", "2|1\n", {{3, 21.0f}}, "2|1\n3|21"},
                      AppendCase{"after_a_last_record_without_one", "2|1", {{3, 21.0f}}, "2|1\n3|21"},
                      AppendCase{"six_significant_digits", "", {{4, 123.456789f}}, "4|123.457"},
                      AppendCase{"nothing_to_add", "2|1", {}, "2|1"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BeatChartAppendFails, AFolderInPlaceOfTheFileIsLeftAsItIs)
{
  const Note note = {1, 2.0f};
  EXPECT_FALSE(BeatChartAppend(::testing::TempDir().c_str(), &note, 1));
}

}  // namespace
