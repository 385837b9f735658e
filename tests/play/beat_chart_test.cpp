// Reading beats files: pairing by bars, the leftovers of a line, and the end of the chart.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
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

}  // namespace
