#include "harness/ScriptRunner.h"

#include <cctype>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <sstream>

#include "engine/GameStateManager.h"
#include "engine/VXDebug.h"
#include "harness/Monkey.h"
#include "platform/gfx.h"
#include "platform/os.h"

namespace {

std::deque<ScriptLine> sLines;
bool sClosed = false;
long sFramesLeft = 0;                        // frames still to run for the current "frames" command
long sUntilCount = 0;                        // frames waited by the current "until"
bool sWaiting = false;                       // the front line is a frames/until still in progress
volatile std::sig_atomic_t sStopSignal = 0;  // SIGTERM, SIGINT or SIGHUP received
std::vector<ScriptLine> sAlways;             // conditions checked at every pump from their line on
long sPumps = 0;                             // pumps (frames) since the script started

// Only stores the number, since little else is allowed inside a signal handler. ScriptPump acts on
// it at the next pump.
void OnStopSignal(int signal) { sStopSignal = signal; }

// Reports a script error and ends the process. The format may hold up to two %s; arguments it does
// not use are ignored by printf.
[[noreturn]] void Fail(const ScriptLine& line, const char* fmt, const std::string& a = "",
                       const std::string& b = "")
{
  std::printf("harness: line %d: %s: ", line.number, line.text.c_str());
  std::printf(fmt, a.c_str(), b.c_str());
  std::printf("\n");
  std::fflush(stdout);
  std::exit(1);
}

const struct
{
  const char* name;
  int vk;
} KEY_NAMES[] = {
    {"RETURN", 13}, {"ESCAPE", 27}, {"SPACE", 32}, {"BACK", 8},     {"LEFT", 37},   {"UP", 38},
    {"RIGHT", 39},  {"DOWN", 40},   {"PRIOR", 33}, {"NEXT", 34},    {"DELETE", 46}, {"F1", 112},
    {"F2", 113},    {"F3", 114},    {"F4", 115},   {"CONTROL", 17}, {"SHIFT", 16},
};

// The whole word must be a number: "1.5" passes, while "1.5x" and an empty word do not. strtod
// also accepts "inf" and "nan", so callers that need a finite value check for it.
bool ParseNumber(const std::string& word, double* out)
{
  char* end = nullptr;
  *out = std::strtod(word.c_str(), &end);
  return end && *end == '\0' && end != word.c_str();
}

// A value in an expect or until: a number, a state name, true or false.
bool ParseValue(const std::string& word, double* out)
{
  if (word == "true") return *out = 1, true;
  if (word == "false") return *out = 0, true;
  // State names are tried before numbers, so "expect gGameStateCurr == STATE_WIN" compares with
  // that state's id.
  const int state = GameStateFromName(word.c_str());
  if (state >= 0) return *out = state, true;
  return ParseNumber(word, out);
}

// The return value says whether the operator is known; the result of the comparison goes to ok.
// Equality is exact, with no tolerance for rounding.
bool Compare(double a, const std::string& op, double b, bool* ok)
{
  if (op == "==")
    *ok = a == b;
  else if (op == "!=")
    *ok = a != b;
  else if (op == "<")
    *ok = a < b;
  else if (op == "<=")
    *ok = a <= b;
  else if (op == ">")
    *ok = a > b;
  else if (op == ">=")
    *ok = a >= b;
  else
    return false;
  return true;
}

// Gives the value twice: as a number for comparing and as text for messages. An unknown name ends
// the run.
double ReadVarOrFail(const ScriptLine& line, const std::string& name, std::string* text)
{
  double value = 0;
  if (!VXDebugReadVar(name.c_str(), &value, text)) Fail(line, "unknown variable %s", name);
  return value;
}

// Evaluates "VAR OP VALUE" starting at word index i.
bool Condition(const ScriptLine& line, size_t i, std::string* lhsText)
{
  // For "until VAR >= 100" i is 1, so the words at 1, 2 and 3 are needed and the line must hold at
  // least four. Words after them are left to the caller.
  if (line.words.size() < i + 3) Fail(line, "needs VAR OP VALUE");
  const double lhs = ReadVarOrFail(line, line.words[i], lhsText);
  double rhs = 0;
  if (!ParseValue(line.words[i + 2], &rhs)) Fail(line, "bad value %s", line.words[i + 2]);
  bool ok = false;
  if (!Compare(lhs, line.words[i + 1], rhs, &ok)) Fail(line, "bad operator %s", line.words[i + 1]);
  return ok;
}

// Here i is the index just past the condition. In "until STATE_WIN max 500" it is 2 and the line
// has 4 words, so the limit is 500. With nothing after the condition the limit is 100000; anything
// else is an error.
long MaxFrames(const ScriptLine& line, size_t i)
{
  if (line.words.size() == i + 2 && line.words[i] == "max") return std::atol(line.words[i + 1].c_str());
  if (line.words.size() != i) Fail(line, "expected 'max N' at the end");
  return 100000;
}

int Int(const ScriptLine& line, size_t i)
{
  if (line.words.size() <= i) Fail(line, "missing argument");
  return std::atoi(line.words[i].c_str());
}

// The built-in commands. Each returns true when its line is done, false when it holds the
// script until a later pump (frames still to run, a condition not yet met).
bool RunFrames(ScriptLine& line)
{
  if (!sWaiting) {
    sFramesLeft = std::atol(line.words.size() > 1 ? line.words[1].c_str() : "1");
    if (sFramesLeft <= 0) return true;
    sWaiting = true;
  }
  // For "frames 2" the first two pumps return false and take the counter from 2 to 0. The third
  // finds 0 and finishes, so exactly two frames pass and the next line runs in that same pump.
  if (sFramesLeft-- > 0) return false;  // this pump's frame is one of them
  sWaiting = false;
  return true;
}

// down, up and tap: a key event; a tap holds the key down for one frame.
bool RunKey(ScriptLine& line)
{
  const std::string& cmd = line.words[0];
  int vk = 0;
  if (line.words.size() < 2 || !ParseKey(line.words[1], &vk)) Fail(line, "bad key");
  if (cmd == "tap") {
    // A tap spans two pumps: the first posts the key-down and holds the script, the second posts
    // the key-up and lets the script go on.
    if (!sWaiting) {
      VXDebugPostKey((uint8_t)vk, true);
      sWaiting = true;
      return false;
    }
    sWaiting = false;
    VXDebugPostKey((uint8_t)vk, false);
    return true;
  }
  VXDebugPostKey((uint8_t)vk, cmd == "down");
  return true;
}

bool RunMonkey(ScriptLine& line)
{
  const size_t n = line.words.size();
  // The run is set up only on the first call; later pumps go straight to MonkeyPump. A missing
  // STAY is passed as 0, which MonkeyStart turns into its default.
  if (!sWaiting) {
    if (n < 3 || n > 4) Fail(line, "monkey needs FRAMES SEED [STAY]");
    MonkeyStart(std::atol(line.words[1].c_str()), (uint32_t)std::strtoul(line.words[2].c_str(), nullptr, 10),
                n > 3 ? std::atol(line.words[3].c_str()) : 0);
    sWaiting = true;
  }
  if (!MonkeyPump()) return false;
  sWaiting = false;
  return true;
}

bool RunFrameTime(ScriptLine& line)
{
  double dt = 0;
  // The negated range test also refuses NaN, which ParseNumber lets through.
  if (line.words.size() < 2 || !ParseNumber(line.words[1], &dt) || !(dt >= 0 && std::isfinite(dt)))
    Fail(line, "bad frame time");
  os::SetFrameTime(dt);
  return true;
}

// until STATE [max N] or until VAR OP VALUE [max N]
bool RunUntil(ScriptLine& line)
{
  if (line.words.size() < 2) Fail(line, "until what?");
  const int state = GameStateFromName(line.words[1].c_str());
  bool met;
  size_t rest;
  std::string text;
  if (state >= 0) {
    met = gGameStateCurr == state;
    rest = 2;
  } else {
    met = Condition(line, 1, &text);
    rest = 4;
  }
  // The limit is parsed before met is looked at, so a malformed ending fails even when the
  // condition already holds.
  const long max = MaxFrames(line, rest);
  if (!sWaiting) sUntilCount = 0;
  if (met) {
    sWaiting = false;
    return true;
  }
  // With "max 2" two pumps may wait, and the third fails unless the condition has come true by
  // then. The condition is tested first, so "max 0" demands that it hold at once.
  if (sUntilCount++ >= max) Fail(line, "not reached within the frame limit");
  sWaiting = true;
  return false;
}

bool RunExpect(ScriptLine& line)
{
  std::string text;
  // Takes no frames. A malformed line already ends in Fail inside Condition; this branch is for a
  // well-formed condition that is false.
  if (!Condition(line, 1, &text)) {
    std::printf("harness: expect failed at line %d: %s (%s is %s, expected %s %s)\n", line.number,
                line.text.c_str(), line.words[1].c_str(), text.c_str(), line.words[2].c_str(),
                line.words[3].c_str());
    std::fflush(stdout);
    std::exit(1);
  }
  return true;
}

// always VAR OP VALUE: the condition must hold now and at every later frame's pump, until
// "always off" drops every such condition.
bool RunAlways(ScriptLine& line)
{
  if (line.words.size() == 2 && line.words[1] == "off") {
    sAlways.clear();
    return true;
  }
  if (line.words.size() != 4) Fail(line, "needs VAR OP VALUE or off");
  sAlways.push_back(line);
  return true;
}

void CheckAlways()
{
  for (const ScriptLine& line : sAlways) {
    std::string text;
    if (Condition(line, 1, &text)) continue;
    std::printf("harness: always failed at frame %ld of line %d: %s (%s is %s, expected %s %s)\n", sPumps,
                line.number, line.text.c_str(), line.words[1].c_str(), text.c_str(), line.words[2].c_str(),
                line.words[3].c_str());
    std::fflush(stdout);
    std::exit(1);
  }
}

bool RunPrint(ScriptLine& line)
{
  for (size_t i = 1; i < line.words.size(); ++i) {
    std::string text;
    ReadVarOrFail(line, line.words[i], &text);
    std::printf("harness: %s=%s\n", line.words[i].c_str(), text.c_str());
  }
  std::fflush(stdout);
  return true;
}

bool RunShot(ScriptLine& line)
{
  if (line.words.size() < 2) Fail(line, "shot needs a file name");
  // The working directory is now the game's data directory, so the file name is resolved against
  // the start directory.
  gfx::RequestScreenshot(HarnessPath(line.words[1]).c_str());
  return true;
}

bool RunClose(ScriptLine&)
{
  // Marked closed by hand, or ScriptPump would close the window a second time when the queue runs
  // out. Lines after "close" still run.
  sClosed = true;
  os::HeadlessClose();
  return true;
}

// The window and device events of the headless host.
bool RunResize(ScriptLine& line) { return os::HeadlessResize(Int(line, 1), Int(line, 2)), true; }
bool RunMinimize(ScriptLine&) { return os::HeadlessMinimize(), true; }
bool RunMaximize(ScriptLine&) { return os::HeadlessMaximize(), true; }
bool RunRestore(ScriptLine&) { return os::HeadlessRestore(), true; }
bool RunActivate(ScriptLine&) { return os::HeadlessActivate(true), true; }
bool RunDeactivate(ScriptLine&) { return os::HeadlessActivate(false), true; }
bool RunLoseDevice(ScriptLine&) { return gfx::SimulateDeviceLost(), true; }
bool RunResetDevice(ScriptLine&) { return gfx::SimulateDeviceReady(), true; }

const struct
{
  const char* name;
  bool (*run)(ScriptLine& line);
} BUILTIN_COMMANDS[] = {
    {"frames", RunFrames},
    {"down", RunKey},
    {"up", RunKey},
    {"tap", RunKey},
    {"monkey", RunMonkey},
    {"dt", RunFrameTime},
    {"until", RunUntil},
    {"expect", RunExpect},
    {"always", RunAlways},
    {"print", RunPrint},
    {"shot", RunShot},
    {"resize", RunResize},
    {"minimize", RunMinimize},
    {"maximize", RunMaximize},
    {"restore", RunRestore},
    {"activate", RunActivate},
    {"deactivate", RunDeactivate},
    {"close", RunClose},
    {"lose-device", RunLoseDevice},
    {"reset-device", RunResetDevice},
};

// Returns a pointer to the handler, or null if the word is not built in. ScriptLoad uses it to
// check a name, Run to call it.
bool (*FindBuiltin(const std::string& name))(ScriptLine&)
{
  for (const auto& command : BUILTIN_COMMANDS)
    if (name == command.name) return command.run;
  return nullptr;
}

// Runs one line: a built-in command, else one that a module registered with the debug layer.
bool Run(ScriptLine& line)
{
  const std::string& cmd = line.words[0];
  // Built-in commands come first, so a registered command of the same name is never reached from a
  // script.
  if (auto run = FindBuiltin(cmd)) return run(line);
  if (VXDebugCommandFn fn = VXDebugFindCommand(cmd.c_str())) {
    // A registered command gets its arguments without the command word, and returns false when
    // they are wrong. It always finishes within the pump, because its line cannot wait.
    std::vector<std::string> args(line.words.begin() + 1, line.words.end());
    if (!fn(args)) Fail(line, "usage error");
    return true;
  }
  Fail(line, "unknown command %s", cmd);
}

}  // namespace

static std::string sStartDir;

void ScriptSetStartDirectory(const std::string& dir) { sStartDir = dir; }

// Leaves absolute and empty paths alone and puts the start directory before the others: "a.png"
// becomes "/work/a.png" for a start in /work.
std::string HarnessPath(const std::string& path)
{
  if (path.empty() || path[0] == '/' || sStartDir.empty()) return path;
  return sStartDir + "/" + path;
}

bool ParseKey(const std::string& word, int* vk)
{
  // A single letter or digit means the key itself: "a" gives 'A', and "7" gives the code of the
  // character 7, which is 55. Numeric codes therefore need two digits or more, such as "13" for
  // RETURN.
  if (word.size() == 1 && std::isalnum((unsigned char)word[0])) {
    *vk = std::toupper((unsigned char)word[0]);
    return true;
  }
  for (const auto& k : KEY_NAMES)
    if (word == k.name) return *vk = k.vk, true;
  double code = 0;
  // A code has to be a whole number in 0..255, so that callers can narrow it to uint8_t without
  // loss.
  if (ParseNumber(word, &code) && code >= 0 && code <= 255 && code == std::floor(code)) {
    *vk = (int)code;
    return true;
  }
  return false;
}

bool ScriptLoad(const std::string& text)
{
  std::istringstream in(text);
  std::string raw;
  int number = 0;
  bool ok = true;
  while (std::getline(in, raw)) {
    ++number;
    // Cuts the line at the first '#'. Without one, find returns npos and substr keeps the whole
    // line. The raw text is still stored, so messages show the line as written.
    std::string body = raw.substr(0, raw.find('#'));
    std::istringstream words(body);
    ScriptLine line{number, raw, {}};
    for (std::string w; words >> w;) line.words.push_back(w);
    if (line.words.empty()) continue;
    // Loading goes on after an unknown command, so one run reports all of them.
    if (!FindBuiltin(line.words[0]) && !VXDebugFindCommand(line.words[0].c_str())) {
      std::printf("harness: line %d: %s: unknown command %s\n", number, raw.c_str(), line.words[0].c_str());
      std::fflush(stdout);
      ok = false;
    }
    sLines.push_back(line);
  }
  return ok;
}

void ScriptInstallStopSignals()
{
  struct sigaction action = {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND;  // a second signal ends the process at once
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
}

void ScriptPump()
{
  if (sStopSignal && !sClosed) {
    // Stopped from outside: the rest of the script is dropped and the window closed, so the
    // game shuts down as it does at the script's end.
    std::printf("harness: signal %d, closing the window\n", (int)sStopSignal);
    std::fflush(stdout);
    sLines.clear();
    sWaiting = false;
  }
  ++sPumps;
  CheckAlways();  // after the frame that ran before this pump
  while (!sLines.empty()) {
    if (!Run(sLines.front())) break;
    const bool newAlways = sLines.front().words[0] == "always";
    sLines.pop_front();
    if (newAlways) CheckAlways();  // it holds from its own line on
  }
  if (sLines.empty() && !sClosed) {
    // The end of the script: the player closes the window and the game shuts down normally.
    sClosed = true;
    os::HeadlessClose();
  }
  VXDebugRunPumpHooks();
}
