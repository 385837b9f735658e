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
};

class ReadBeatChartTest : public ::testing::TestWithParam<ChartCase>
{};

TEST_P(ReadBeatChartTest, ReadsPairs)
{
  const ChartCase& c = GetParam();
  EXPECT_EQ(ReadBeatChart(WriteChart(std::string("chart_") + c.name + ".txt", c.text).c_str()), c.chart);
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
        ChartCase{"empty_file", "", {0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReadBeatChartMissing, EmptyChartAndOneMessage)
{
  ::testing::internal::CaptureStdout();
  const BeatChart chart = ReadBeatChart("./no/such/beats.txt");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Unable to open file");
  EXPECT_TRUE(chart.empty());
}

}  // namespace
