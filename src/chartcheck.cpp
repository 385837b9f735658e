// tembral-chartcheck CHART SONG [--offset S] [--tolerance MS]: a beats file checked against its
// song. Every note is matched with the song's nearest onset; the notes farther than the
// tolerance are listed, then one summary line. Exit status 0 when at least 90 % of the notes lie
// within the tolerance, 1 when fewer do, 2 for a bad argument or a file that cannot be read.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "audio/SongOnsets.h"
#include "engine/VXDataPath.h"
#include "platform/snd_onsets.h"
#include "play/BeatChart.h"
#include "play/ChartCheck.h"
#include "play/LevelTable.h"

namespace {

const char* const USAGE =
    "usage: tembral-chartcheck CHART SONG [--offset S] [--tolerance MS]\n"
    "  CHART        a beats file (lane|time per line)\n"
    "  SONG         the song it is played to (MP3, WAV, ...)\n"
    "  --offset S   the chart's time of the song's first sample (default 0); a shipped chart's\n"
    "               (matched by its file name) comes from the level table\n"
    "  --tolerance MS  how far from an onset a note may lie (default 30)\n";

// Returns the exit status itself, so main can report and leave in one statement. A null arg drops
// the ": value" part of the message.
int BadArgument(const char* why, const char* arg)
{
  std::fprintf(stderr, "tembral-chartcheck: %s%s%s\n%s", why, arg ? ": " : "", arg ? arg : "", USAGE);
  return 2;
}

// The whole text must be a number: "30ms" stops at the m and is refused, as is an empty argument.
// strtod also reads "inf" and "nan", which isfinite turns away. On failure *out keeps its old
// value.
bool ParseNumber(const char* text, double* out)
{
  char* end = nullptr;
  // strtod sets errno on a range error but never clears it, so a stale ERANGE would reject a good
  // number.
  errno = 0;
  const double value = std::strtod(text, &end);
  if (end == text || *end != '\0' || errno == ERANGE || !std::isfinite(value)) return false;
  *out = value;
  return true;
}

// Levels are told apart by address, not content. Any other pointer reads as the tutorial, so a
// further level table needs its own line here.
const char* LevelName(const PlayLevel* level)
{
  if (level == &LEVEL1_TABLE) return "level 1";
  if (level == &LEVEL2_TABLE) return "level 2";
  if (level == &LEVEL3_TABLE) return "level 3";
  return "the tutorial";
}

}  // namespace

int main(int argc, char** argv)
{
  // Keeps finished lines from waiting in a full buffer when the output goes to a pipe or a file.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const char* paths[2] = {nullptr, nullptr};
  int pathCount = 0;
  double offset = 0.0, toleranceMs = CHART_CHECK_TOLERANCE_MS;
  // Tells an explicit "--offset 0" from the default 0.
  bool offsetGiven = false;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
      std::fputs(USAGE, stdout);
      return 0;
    }
    if (std::strcmp(arg, "--offset") == 0 || std::strcmp(arg, "--tolerance") == 0) {
      if (i + 1 >= argc) return BadArgument("a value must follow", arg);
      // Only two options reach this point, and their third characters differ: o or t.
      const bool isOffset = arg[2] == 'o';
      double value = 0.0;
      // The value is consumed here, so the minus sign of "--offset -1.5" is not taken for an
      // option.
      if (!ParseNumber(argv[++i], &value)) return BadArgument("not a number", argv[i]);
      if (isOffset) {
        offset = value;
        offsetGiven = true;
      } else {
        // Zero itself is refused, 1000 is accepted.
        if (!(value > 0.0 && value <= 1000.0))
          return BadArgument("the tolerance must lie in 0 .. 1000 ms", argv[i]);
        toleranceMs = value;
      }
    } else if (arg[0] == '-' && arg[1] != '\0') {
      // A lone "-" does not come here; it counts as a path.
      return BadArgument("unknown option", arg);
    } else if (pathCount < 2) {
      paths[pathCount++] = arg;
    } else {
      return BadArgument("one chart and one song only", arg);
    }
  }
  if (pathCount < 2) return BadArgument("a chart and its song are needed", nullptr);
  const char* chartPath = paths[0];
  const char* songPath = paths[1];

  // The game's own charts are played with their level's lead-in: that offset, whatever is given.
  const PlayLevel* level = ChartCheckShippedLevel(chartPath);
  char offsetFrom[160];
  if (level) {
    // An --offset equal to the level's own lead passes without a notice.
    if (offsetGiven && offset != level->chartLead)
      std::printf("--offset %g is not used: %s is %s's chart, played %g s after its song\n", offset,
                  chartPath, LevelName(level), level->chartLead);
    offset = level->chartLead;
    std::snprintf(offsetFrom, sizeof offsetFrom, "%s in the level table", LevelName(level));
  } else {
    std::snprintf(offsetFrom, sizeof offsetFrom, "%s", offsetGiven ? "--offset" : "none given");
  }

  const BeatChart chart = ReadBeatChart(chartPath);
  // An empty chart does not say why it is empty, so the file is read again to tell a failed read
  // from a file without notes. Both end with status 2.
  if (chart.empty()) {
    std::string text;
    const VXDataReadResult read = VXDataReadWholeFile(chartPath, VX_DATA_FILE_LIMIT, &text);
    if (read != VX_DATA_READ_OK && read != VX_DATA_READ_TOO_LARGE) std::printf(": %s\n", chartPath);
    std::printf("tembral-chartcheck: %s holds no notes\n", chartPath);
    return 2;
  }
  const SongOnsets onsets = SongOnsetsFind(songPath);
  if (onsets.result != 0) {
    std::printf("tembral-chartcheck: %s cannot be read as a song\n", songPath);
    return 2;
  }

  // The song was readable, so this counts as a failed check (1), not as a bad file (2).
  if (onsets.times.empty()) {
    std::printf("%s: %.1f s without a single onset: no note can be checked\n", songPath, onsets.seconds);
    return 1;
  }
  // The offset must be final by now. Song time is chart time minus offset: with an offset of 19, a
  // note at 20.5 lies 1.5 s into the song. The tolerance plays no part in the matching, only in
  // the summary.
  const std::vector<ChartCheckNote> notes = ChartCheckMatch(chart, onsets.times, offset, onsets.seconds);
  const ChartCheckSummary summary = ChartCheckSummarise(notes, onsets.times, offset, toleranceMs);
  std::printf("%s: %zu notes, offset %.3f s (%s)\n", chartPath, notes.size(), offset, offsetFrom);
  std::printf("%s: %.1f s, %zu onsets (aubio %s, threshold %g)\n", songPath, onsets.seconds,
              onsets.times.size(), snd::ONSET_SETTINGS.method, (double)snd::ONSET_SETTINGS.threshold);
  // Distances are signed seconds: -0.045 becomes 45 ms and is listed at a tolerance of 30, while a
  // note exactly at the tolerance is not. Notes outside the song are skipped here and only counted
  // below.
  for (const ChartCheckNote& note : notes)
    if (note.onSong && std::fabs(1000.0 * note.distance) > toleranceMs)
      std::printf("%s\n", ChartCheckNoteLine(note).c_str());
  if (summary.checked < summary.notes)
    std::printf("%d notes outside the song (before its start or after its end) are not checked\n",
                summary.notes - summary.checked);
  std::printf("%s\n", ChartCheckSummaryLine(summary, toleranceMs).c_str());
  return ChartCheckPasses(summary) ? 0 : 1;
}
