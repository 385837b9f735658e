// Whole frames of the real game, timed by the wall clock: a tour through the game's states runs
// in the game's own loop, and for every change of state the longest frame around it is kept
// (the frame that holds the old state's Free and Unload and the new one's Load and Init, and
// the few after it) by the wall clock and in the main thread's processor time, with the
// resident memory after each stop and its peak during it (above the stop's own level, and above
// the higher of the levels before and after the change), and where a change's main-thread
// time went ("change_cpu_ms": the old state's Free and Unload, the new one's Load, Init and
// first frame), and the same frames from hand-over to hand-over (when each swap began: the
// game's pacing, without the display server's own time to take the picture). A second mode
// times exec to the first presented frame. Each run is a fresh process; the figures are
// medians over the runs with their smallest and largest value.
//
//   bench-tour_timing [--runs N] [--headless] [--tour NAME]   the tour (NAME: levels, front)
//   bench-tour_timing --startup [--runs N] [--state NAME]     exec to the first frame
//   bench-tour_timing --idle [--runs N]                       the idle main menu, paced as the game
//   bench-tour_timing --bare [--runs N]                       empty frames in the game's window
//
// Memory is read while each stop's state is loaded (what the player's machine holds then),
// with the decoded songs apart; both tours begin at the splash screen, which loads the
// level selection's two previews.
//
// Run it from the game's folder, in a real window (xvfb-run -a -s "-screen 0 1920x1080x24").
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "audio/SoundSystem.h"
#include "engine/GameStateManager.h"
#include "engine/VXFrameRateController.h"
#include "engine/VXGraphics.h"
#include "engine/VXInput.h"
#include "engine/VXSystem.h"
#include "game/GameMain.h"
#include "game/GameStates.h"
#include "objects/Emitter.h"
#include "platform/gfx.h"
#include "platform/os.h"
#include "platform/os_x11.h"
#include "platform/snd.h"

namespace {

constexpr int FRAMES_AFTER_CHANGE = 10;  // frames after a change that still count as "around" it

double Clock(clockid_t id)
{
  timespec t{};
  clock_gettime(id, &t);
  return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}
double Now() { return Clock(CLOCK_MONOTONIC); }
// The main thread's own processor time: what a frame costs even when the machine is busy
// with other work (the wall clock says what the player sees).
double MainCpu() { return Clock(CLOCK_THREAD_CPUTIME_ID); }

// Resident and peak resident memory of this process in MiB; the peak can be reset.
double ProcStatusMiB(const char* field)
{
  std::ifstream in("/proc/self/status");
  std::string line;
  const size_t n = std::strlen(field);
  while (std::getline(in, line))
    if (line.compare(0, n, field) == 0) return std::atof(line.c_str() + n + 1) / 1024.0;
  return 0;
}
double ResidentMiB() { return ProcStatusMiB("VmRSS"); }
double DecodedMiB() { return systemInstance_ ? (double)snd::SystemSampleBytes(systemInstance_) / (1 << 20) : 0; }
double PeakMiB() { return ProcStatusMiB("VmHWM"); }
void ResetPeak()
{
  std::ofstream out("/proc/self/clear_refs");
  out << "5";
}

struct Stop
{
  int state;
  int frames;
};

// The tours. "levels": each level entered for the first time from an empty state, then the
// same again; "front": the front-end screens as a player goes through them.
std::vector<Stop> Tour(const std::string& name)
{
  const int menu = STATE_MAIN_MENU;
  if (name == "levels")
    return {{STATE_SPLASH, 60},  {menu, 30},          {STATE_LEVEL1, 150}, {menu, 30},
            {STATE_LEVEL3, 150}, {menu, 30},          {STATE_LEVEL2, 150}, {menu, 30},
            {STATE_LEVEL1, 150}, {menu, 60}};
  if (name == "front")
    return {{STATE_SPLASH, 60},
            {menu, 60},
            {STATE_LEVEL_SELECT, 60},
            {STATE_LEVEL1, 150},
            {STATE_WIN, 60},
            {STATE_NAME_ENTRY, 30},
            {STATE_LEVEL_SELECT, 60},
            {STATE_LEVEL2, 150},
            {STATE_LOSE, 60},
            {STATE_LEVEL_SELECT, 60},
            {STATE_LEVEL3, 150},
            {STATE_WIN, 60},
            {menu, 60},
            {STATE_OPTIONS, 30},
            {menu, 30},
            {STATE_CREDITS, 30},
            {menu, 30},
            {STATE_HIGHSCORE, 30},
            {menu, 60}};
  std::fprintf(stderr, "unknown tour %s\n", name.c_str());
  std::exit(2);
}

std::string ShortName(int state)
{
  const char* n = GameStateName(state);
  return n && !std::strncmp(n, "STATE_", 6) ? n + 6 : n ? n : "?";
}

void StartGame(int firstState)
{
  EmitterPoolInitAll();
  if (!VXSystemInit()) {
    std::fprintf(stderr, "no window: %s\n", VXSystemInitFailure());
    std::exit(1);
  }
  VXSystemSetIcon(103);
  gFrameTime = 0.0f;
  gGameStateCurr = gGameStatePrev = gGameStateNext = firstState;
  StateManagerUpdate();
  VXSystemSetWindowTitle("Tembral - by Team Ostrel");
  VXGfxToggleFullScreen();
}

// One run of a tour in the game's loop (the same steps as GameMain's). Prints one line per
// figure: "NAME VALUE".
void RunTour(const std::vector<Stop>& tour)
{
  StartGame(tour[0].state);
  double last = Now(), lastCpu = MainCpu();
  double longestOther = 0;
  double transitionsWorst = 0, transitionsWorstCpu = 0;
  // The same frames from hand-over to hand-over (the swap's start): the game's own pacing,
  // without the display server's time to take each picture.
  const double perCount = 1.0 / (double)os::CounterFrequency();
  uint64_t lastHandOver = 0;
  double longestOtherHandOver = 0, transitionsWorstHandOver = 0;
  int levelsPlayed = 0, levelsAtFirstMenu = 0;
  bool growthMeasured = false;
  double menuAfterFirstLevel = 0, growthPerLevel = 0, menuLast = 0, levelDecodedMax = 0;
  std::map<std::string, int> seen;  // a change made again is labelled "#2", "#3", ...
  double freeCpu = 0, unloadCpu = 0;   // the last state's Free and Unload
  for (size_t i = 0; i < tour.size(); ++i) {
    std::string label = i == 0 ? "" : ShortName(tour[i - 1].state) + "->" + ShortName(tour[i].state);
    std::string stopLabel = ShortName(tour[i].state);
    char number[16];
    if (int n = ++seen[label]; n > 1) label += (std::snprintf(number, sizeof number, "#%d", n), number);
    if (int n = ++seen[stopLabel + " stop"]; n > 1)
      stopLabel += (std::snprintf(number, sizeof number, "#%d", n), number);
    const double before = ResidentMiB();  // the last state's songs may still be held here
    ResetPeak();
    VXSystemReset();
    StateManagerUpdate();
    const double loadCpu = MainCpu();
    GameStateLoad();
    GameApplyFrameCap(gGameStateCurr, -1);  // paced as the game paces it
    const double initCpu = MainCpu();
    GameStateInit();
    if (i > 0) {  // where the change's main-thread time went, callback by callback
      std::printf("change_cpu_ms %s_free %.2f\n", label.c_str(), freeCpu * 1000);
      std::printf("change_cpu_ms %s_unload %.2f\n", label.c_str(), unloadCpu * 1000);
      std::printf("change_cpu_ms %s_load %.2f\n", label.c_str(), (initCpu - loadCpu) * 1000);
      std::printf("change_cpu_ms %s_init %.2f\n", label.c_str(), (MainCpu() - initCpu) * 1000);
    }
    const double initEnd = MainCpu();
    double around = 0, aroundCpu = 0, stopLongest = 0, stopLongestCpu = 0, aroundHandOver = 0;
    int f = 0;
    for (; f < tour[i].frames && gGameStateCurr == gGameStateNext; ++f) {
      GameFrame();
      const double now = Now(), nowCpu = MainCpu();
      const double frame = now - last, frameCpu = nowCpu - lastCpu;
      if (f == 0 && i > 0)
        std::printf("change_cpu_ms %s_first_frame %.2f\n", label.c_str(), (nowCpu - initEnd) * 1000);
      last = now;
      lastCpu = nowCpu;
      const uint64_t handOver = gfx::LastHandOverCounter();
      const double handOverFrame = lastHandOver ? (double)(handOver - lastHandOver) * perCount : 0;
      lastHandOver = handOver;
      if (f <= FRAMES_AFTER_CHANGE) {
        around = std::max(around, frame);
        aroundCpu = std::max(aroundCpu, frameCpu);
        aroundHandOver = std::max(aroundHandOver, handOverFrame);
      } else {
        longestOther = std::max(longestOther, frame);
        longestOtherHandOver = std::max(longestOtherHandOver, handOverFrame);
        if (frame > stopLongest) stopLongestCpu = frameCpu;
        stopLongest = std::max(stopLongest, frame);
      }
    }
    std::printf("frame_ms longest_in_%s %.2f\n", stopLabel.c_str(), stopLongest * 1000);
    std::printf("frame_main_cpu_ms longest_in_%s %.2f\n", stopLabel.c_str(), stopLongestCpu * 1000);
    if (i > 0) {
      std::printf("frame_ms %s %.2f\n", label.c_str(), around * 1000);
      std::printf("frame_main_cpu_ms %s %.2f\n", label.c_str(), aroundCpu * 1000);
      transitionsWorst = std::max(transitionsWorst, around);
      transitionsWorstCpu = std::max(transitionsWorstCpu, aroundCpu);
      transitionsWorstHandOver = std::max(transitionsWorstHandOver, aroundHandOver);
    }
    const double steady = ResidentMiB();
    const double peak = PeakMiB();
    std::printf("load_peak_over_steady_MiB %s %.1f\n", stopLabel.c_str(), peak - steady);
    // What the change needed beyond both states' own memory: the part of the peak above the
    // higher of the level before it and the level after it.
    std::printf("load_peak_over_both_MiB %s %.1f\n", stopLabel.c_str(), peak - std::max(before, steady));
    std::printf("resident_MiB in_%s %.1f\n", stopLabel.c_str(), steady);
    std::printf("decoded_MiB in_%s %.1f\n", stopLabel.c_str(), DecodedMiB());
    if (tour[i].state == STATE_MAIN_MENU) {
      // The menu after the first level, then after the last: what each further level left behind.
      if (levelsAtFirstMenu == 0 && levelsPlayed > 0) {
        menuAfterFirstLevel = steady;
        levelsAtFirstMenu = levelsPlayed;
      } else if (levelsAtFirstMenu > 0 && levelsPlayed > levelsAtFirstMenu) {
        growthPerLevel = (steady - menuAfterFirstLevel) / (levelsPlayed - levelsAtFirstMenu);
        growthMeasured = true;
      }
      menuLast = steady;
    }
    if (tour[i].state <= STATE_LEVEL3 && tour[i].state != STATE_TUTORIAL) {
      ++levelsPlayed;
      levelDecodedMax = std::max(levelDecodedMax, DecodedMiB());
    }
    gGameStateNext = i + 1 < tour.size() ? tour[i + 1].state : STATE_QUIT;
    const double freeStart = MainCpu();
    GameStateFree();
    const double unloadStart = MainCpu();
    GameStateUnload();
    freeCpu = unloadStart - freeStart;
    unloadCpu = MainCpu() - unloadStart;
    malloc_trim(0);  // as the game's loop does between screens
    gGameStatePrev = gGameStateCurr;
    gGameStateCurr = gGameStateNext;
  }
  std::printf("frame_ms worst_change %.2f\n", transitionsWorst * 1000);
  std::printf("frame_main_cpu_ms worst_change %.2f\n", transitionsWorstCpu * 1000);
  std::printf("frame_ms longest_other %.2f\n", longestOther * 1000);
  std::printf("hand_over_ms worst_change %.2f\n", transitionsWorstHandOver * 1000);
  std::printf("hand_over_ms longest_other %.2f\n", longestOtherHandOver * 1000);
  std::printf("resident_MiB menu_after_tour %.1f\n", menuLast);
  std::printf("decoded_MiB level_max %.1f\n", levelDecodedMax);
  if (growthMeasured) std::printf("resident_growth_MiB per_level %.2f\n", growthPerLevel);
  SoundSystemUpdate();  // as the next frame would: the last state's songs go
  std::printf("resident_MiB after_tour %.1f\n", ResidentMiB());
  SoundSystemRelease();
  VXSystemExit();
  std::fflush(stdout);
}

// The child of the start-up mode: the game's start-up and its first frame, then the time.
void FirstFrame(int state)
{
  StartGame(state);
  VXSystemReset();
  GameStateLoad();
  GameStateInit();
  GameFrame();
  const double presented = Now(), cpu = MainCpu();
  // Presented is handed to the window system; visible once the X server has put it on screen.
  os::X11WaitForServer(os::SdlWindow());
  std::printf("first_frame_at %.6f\nfirst_visible_at %.6f\nmain_cpu %.6f\n", presented, Now(), cpu);
  std::fflush(stdout);
  std::_Exit(0);
}

// The child of the idle mode: the main menu, paced as the game paces it, left alone for 3 s,
// then 10 s measured: the process's processor time (the rasteriser's threads included) per
// second and per presented frame, the frame rate, and how far frame intervals stray from the
// pace (the median and the 99th percentile).
void IdleMenu()
{
  StartGame(STATE_MAIN_MENU);
  VXSystemReset();
  GameStateLoad();
  GameApplyFrameCap(STATE_MAIN_MENU, -1);
  GameStateInit();
  const double settle = Now() + 3;
  while (Now() < settle) GameFrame();
  const double period = gVXFrameRateCap > 0 ? 1.0 / gVXFrameRateCap : 0;
  const double t0 = Now(), cpu0 = Clock(CLOCK_PROCESS_CPUTIME_ID);
  std::vector<double> strays;
  double last = t0;
  int frames = 0;
  while (Now() < t0 + 10) {
    GameFrame();
    const double now = Now();
    strays.push_back(std::abs((now - last) - period) * 1000);
    last = now;
    ++frames;
  }
  const double wall = Now() - t0, cpu = Clock(CLOCK_PROCESS_CPUTIME_ID) - cpu0;
  std::sort(strays.begin(), strays.end());
  std::printf("idle_cores main_menu %.3f\n", cpu / wall);
  std::printf("idle_cpu_per_frame_ms main_menu %.2f\n", cpu / frames * 1000);
  std::printf("idle_frames_per_s main_menu %.1f\n", frames / wall);
  std::printf("pace_stray_ms p50 %.3f\n", strays[strays.size() / 2]);
  std::printf("pace_stray_ms p99 %.3f\n", strays[strays.size() * 99 / 100]);
  std::fflush(stdout);
  std::_Exit(0);
}

// The child of the bare mode: the game's window and frame loop presenting empty frames, paced
// as the main menu is, for as many frames as a tour: what the display server alone does to
// frame times (the same figures as a tour's, swap end to swap end and hand-over to hand-over).
void BareWindow()
{
  StartGame(STATE_MAIN_MENU);
  GameApplyFrameCap(STATE_MAIN_MENU, -1);
  const double perCount = 1.0 / (double)os::CounterFrequency();
  auto emptyFrame = [] {
    VXSystemFrameStart();
    VXInputUpdate();
    VXSystemFrameEnd();
  };
  for (int f = 0; f < 60; ++f) emptyFrame();  // settle
  double last = Now(), longest = 0, longestHandOver = 0;
  uint64_t lastHandOver = gfx::LastHandOverCounter();
  int over17 = 0;
  constexpr int FRAMES = 1400;
  for (int f = 0; f < FRAMES; ++f) {
    emptyFrame();
    const double now = Now();
    const uint64_t handOver = gfx::LastHandOverCounter();
    longest = std::max(longest, now - last);
    longestHandOver = std::max(longestHandOver, (double)(handOver - lastHandOver) * perCount);
    over17 += now - last > 0.017;
    last = now;
    lastHandOver = handOver;
  }
  std::printf("frame_ms bare_longest %.2f\n", longest * 1000);
  std::printf("hand_over_ms bare_longest %.2f\n", longestHandOver * 1000);
  std::printf("over_17ms_percent bare %.1f\n", over17 * 100.0 / FRAMES);
  std::fflush(stdout);
  std::_Exit(0);
}

// Runs argv in a child and collects its stdout.
std::string RunChild(char** argv)
{
  int fds[2];
  if (pipe(fds) != 0) std::exit(1);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], 1);
    close(fds[0]);
    close(fds[1]);
    execv("/proc/self/exe", argv);
    std::_Exit(127);
  }
  close(fds[1]);
  std::string out;
  char buf[4096];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, (size_t)n);
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return out;
}

void PrintStats(const std::string& key, std::vector<double> v)
{
  std::sort(v.begin(), v.end());
  double median = v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
  std::printf("%-48s median %8.2f   min %8.2f   max %8.2f   (n=%zu)\n", key.c_str(), median, v.front(),
              v.back(), v.size());
}

int StateByName(const std::string& name)
{
  for (int s = 0; s < STATE_NUM_REAL; ++s)
    if (ShortName(s) == name) return s;
  std::fprintf(stderr, "unknown state %s\n", name.c_str());
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv)
{
  int runs = 5;
  bool headless = false, startup = false, idle = false, bare = false;
  std::string tour = "levels", state = "SPLASH", child;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto next = [&] { return i + 1 < argc ? std::string(argv[++i]) : std::string(); };
    if (a == "--runs")
      runs = std::atoi(next().c_str());
    else if (a == "--headless")
      headless = true;
    else if (a == "--startup")
      startup = true;
    else if (a == "--idle")
      idle = true;
    else if (a == "--bare")
      bare = true;
    else if (a == "--tour")
      tour = next();
    else if (a == "--state")
      state = next();
    else if (a == "--child")
      child = next();
    else {
      std::fprintf(stderr, "usage: see the head of bench/tour_timing.cpp\n");
      return 2;
    }
  }
  os::HostConfig config;
  config.headless = headless;
  if (headless) config.clientW = 1920, config.clientH = 1080;
  GameStatesRegisterAll();

  if (child == "tour") {
    os::Configure(config);
    RunTour(Tour(tour));
    return 0;
  }
  if (child == "first") {
    os::Configure(config);
    FirstFrame(StateByName(state));
  }
  if (child == "idle") {
    os::Configure(config);
    IdleMenu();
  }
  if (child == "bare") {
    os::Configure(config);
    BareWindow();
  }

  // The parent: runs the children and sums up what they print.
  std::map<std::string, std::vector<double>> figures;
  std::vector<std::string> order;
  for (int r = 0; r < runs; ++r) {
    std::vector<std::string> args = {argv[0], "--child", startup ? "first" : idle ? "idle" : bare ? "bare" : "tour",
                                     "--tour",  tour,     "--state", state};
    if (headless) args.push_back("--headless");
    std::vector<char*> cargs;
    for (std::string& s : args) cargs.push_back(s.data());
    cargs.push_back(nullptr);
    const double start = Now();
    std::string out = RunChild(cargs.data());
    if (startup) {
      size_t at = out.find("first_frame_at ");
      if (at == std::string::npos) continue;
      figures["exec_to_first_frame_ms " + state].push_back((std::atof(out.c_str() + at + 15) - start) * 1000);
      size_t visible = out.find("first_visible_at ");
      if (visible != std::string::npos)
        figures["exec_to_first_visible_ms " + state].push_back((std::atof(out.c_str() + visible + 17) - start) * 1000);
      size_t cpu = out.find("main_cpu ");
      if (cpu != std::string::npos)
        figures["first_frame_main_cpu_ms " + state].push_back(std::atof(out.c_str() + cpu + 9) * 1000);
      if (order.empty())
        order = {"exec_to_first_frame_ms " + state, "exec_to_first_visible_ms " + state,
                 "first_frame_main_cpu_ms " + state};
      continue;
    }
    size_t pos = 0;
    while (pos < out.size()) {
      size_t end = out.find('\n', pos);
      if (end == std::string::npos) end = out.size();
      std::string line = out.substr(pos, end - pos);
      pos = end + 1;
      size_t sp = line.rfind(' ');
      if (sp == std::string::npos) continue;
      std::string key = line.substr(0, sp);
      char* tail = nullptr;
      double value = std::strtod(line.c_str() + sp + 1, &tail);
      if (tail == line.c_str() + sp + 1 || *tail) continue;  // the game's own lines
      if (!figures.count(key)) order.push_back(key);
      figures[key].push_back(value);
    }
  }
  std::printf("%s, %d runs%s\n",
              startup ? ("start-up to the first frame of " + state).c_str()
              : idle  ? "the idle main menu"
              : bare  ? "a bare window"
                      : ("tour " + tour).c_str(),
              runs,
              headless ? " (headless)" : "");
  for (const std::string& key : order) PrintStats(key, figures[key]);
  return 0;
}
