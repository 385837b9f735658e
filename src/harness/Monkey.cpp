#include "harness/Monkey.h"

#include <cstdio>
#include <string>
#include <vector>

#include "engine/GameStateManager.h"
#include "engine/VXDebug.h"
#include "platform/gfx.h"
#include "platform/os.h"

namespace {

// The keys the game reads anywhere (lane keys, menus, name entry, editor) and a few it does not.
const uint8_t KEYS[] = {'A', 'S', 'D', 'J', 'K', 'L', 'R', 'N', 'Y', 'Q', 'Z', '1', 13,  27, 32,
                        8,   37,  38,  39,  40,  33,  34,  46,  17,  16,  112, 113, 114, 115};
const uint8_t LANE_KEYS[] = {'A', 'S', 'D', 'J', 'K', 'L'};
constexpr uint8_t VK_RETURN = 13, VK_ESCAPE = 27;

struct Monkey
{
  uint64_t rng = 0;
  long framesLeft = 0, framesRun = 0;
  long stay = 2000;
  long nextJump = 0;      // frames until the next state of the round
  long dtFramesLeft = 0;  // frames until the frame time goes back to 1/60
  long restoreIn = 0;     // frames until a minimised or maximised window is restored
  long deviceBackIn = 0;  // frames until a lost device can be reset
  int tapUp = -1;         // a tapped key, released at the next pump
  bool down[256] = {};
  std::vector<int> round;  // states still to visit in this round
  long stateFrames[STATE_NUM_REAL] = {};
  uint32_t seed = 0;
};
Monkey sMonkey;

uint32_t Next()
{
  // xorshift64*: small, fast and the same everywhere.
  uint64_t& x = sMonkey.rng;
  x ^= x >> 12;
  x ^= x << 25;
  x ^= x >> 27;
  return (uint32_t)((x * 0x2545F4914F6CDD1DULL) >> 32);
}
long Below(long n) { return n > 0 ? (long)(Next() % (uint32_t)n) : 0; }
bool Chance(double p) { return Next() < p * 4294967296.0; }

bool IsPlay(int state)
{
  return state == STATE_LEVEL1 || state == STATE_LEVEL2 || state == STATE_LEVEL3 || state == STATE_TUTORIAL;
}

double ReadVar(const char* name)
{
  double v = 0;
  std::string text;
  return VXDebugReadVar(name, &v, &text) ? v : 0;
}

// The monkey never quits: Escape on the main menu ends the game, and so does Return while
// its quit question is open (its answer may have just moved to yes).
bool KeyAllowed(uint8_t vk)
{
  if (gGameStateCurr != STATE_MAIN_MENU) return true;
  if (vk == VK_ESCAPE) return false;
  return !(vk == VK_RETURN && ReadVar("sQuitDialogOpen") != 0);
}

void Key(uint8_t vk, bool down)
{
  if (down && !KeyAllowed(vk)) return;
  VXDebugPostKey(vk, down);
  sMonkey.down[vk] = down;
}

void KeyAction()
{
  const bool play = IsPlay(gGameStateCurr);
  const uint8_t vk = play && Chance(0.7) ? LANE_KEYS[Below(6)] : KEYS[Below(sizeof KEYS)];
  const long kind = Below(10);
  if (kind < 4)
    Key(vk, true);
  else if (kind < 8)
    Key(vk, false);
  else if (sMonkey.tapUp < 0 && KeyAllowed(vk)) {
    Key(vk, true);
    sMonkey.tapUp = vk;
  }
}

void ReleaseAll()
{
  for (int vk = 0; vk < 256; ++vk)
    if (sMonkey.down[vk]) Key((uint8_t)vk, false);
}

void FrameTimeAction()
{
  static const double TIMES[] = {0.0, 1e-6, 1.0 / 240.0, 1.0 / 30.0, 0.5, 2.0, 6.0};
  const long i = Below(sizeof TIMES / sizeof TIMES[0]);
  os::SetFrameTime(TIMES[i]);
  // Long frames last a frame or two, short ones a while.
  sMonkey.dtFramesLeft = TIMES[i] >= 1.0 ? 1 + Below(2) : 1 + Below(120);
}

void WindowAction()
{
  const long kind = Below(10);
  if (kind < 5) {
    // Below the minimum now and then: the window keeps its smallest size.
    const bool tiny = Chance(0.2);
    const int w = tiny ? (int)Below(os::CLIENT_W_MIN) : os::CLIENT_W_MIN + (int)Below(1120);
    const int h = tiny ? (int)Below(os::CLIENT_H_MIN) : os::CLIENT_H_MIN + (int)Below(840);
    os::HeadlessResize(w, h);
  } else if (kind < 7) {
    os::HeadlessMinimize();
    sMonkey.restoreIn = 1 + Below(60);
  } else if (kind < 8) {
    os::HeadlessMaximize();
    sMonkey.restoreIn = 1 + Below(300);
  } else {
    os::HeadlessActivate(false);
    sMonkey.restoreIn = 1 + Below(30);
  }
}

void ShuffleRound()
{
  // Every real state once, the play states twice: they hold most of the game.
  sMonkey.round.clear();
  for (int s = 0; s < STATE_NUM_REAL; ++s) {
    sMonkey.round.push_back(s);
    if (IsPlay(s)) sMonkey.round.push_back(s);
  }
  for (size_t i = sMonkey.round.size() - 1; i > 0; --i)
    std::swap(sMonkey.round[i], sMonkey.round[Below((long)i + 1)]);
}

void JumpToNextState()
{
  if (sMonkey.round.empty()) ShuffleRound();
  gGameStateNext = sMonkey.round.back();
  sMonkey.round.pop_back();
  sMonkey.nextJump = sMonkey.stay / 2 + Below(sMonkey.stay);
}

void Autoplay(bool on)
{
  if (VXDebugCommandFn fn = VXDebugFindCommand("autoplay")) fn({on ? "on" : "off"});
}

void PrintSummary()
{
  std::printf("harness: monkey: %ld frames, seed %u; frames per state:", sMonkey.framesRun, sMonkey.seed);
  for (int s = 0; s < STATE_NUM_REAL; ++s) std::printf(" %s=%ld", GameStateName(s), sMonkey.stateFrames[s]);
  std::printf("\n");
  std::fflush(stdout);
}

}  // namespace

void MonkeyStart(long frames, uint32_t seed, long stay)
{
  sMonkey = Monkey();
  sMonkey.seed = seed;
  sMonkey.rng = 0x9E3779B97F4A7C15ULL ^ ((uint64_t)seed << 1 | 1);
  sMonkey.framesLeft = frames;
  sMonkey.stay = stay > 0 ? stay : 2000;
  sMonkey.nextJump = sMonkey.stay;
}

bool MonkeyPump()
{
  Monkey& m = sMonkey;
  if (m.framesLeft <= 0) {
    ReleaseAll();
    os::SetFrameTime(1.0 / 60.0);
    if (m.restoreIn > 0) os::HeadlessRestore();
    if (m.deviceBackIn > 0) gfx::SimulateDeviceReady();
    PrintSummary();
    return true;
  }
  m.framesLeft--;
  m.framesRun++;
  if (gGameStateCurr >= 0 && gGameStateCurr < STATE_NUM_REAL) m.stateFrames[gGameStateCurr]++;
  if (m.framesRun % 100000 == 0) {
    std::printf("harness: monkey: frame %ld in %s\n", m.framesRun, GameStateName(gGameStateCurr));
    std::fflush(stdout);
  }

  if (m.tapUp >= 0) {
    Key((uint8_t)m.tapUp, false);
    m.tapUp = -1;
  }
  if (Chance(0.3)) KeyAction();
  if (Chance(0.01)) ReleaseAll();
  if (m.dtFramesLeft > 0 && --m.dtFramesLeft == 0) os::SetFrameTime(1.0 / 60.0);
  if (m.dtFramesLeft == 0 && Chance(0.01)) FrameTimeAction();
  if (m.restoreIn > 0 && --m.restoreIn == 0) os::HeadlessRestore();
  if (m.restoreIn == 0 && Chance(0.003)) WindowAction();
  if (m.deviceBackIn > 0 && --m.deviceBackIn == 0) gfx::SimulateDeviceReady();
  if (m.deviceBackIn == 0 && Chance(0.001)) {
    gfx::SimulateDeviceLost();
    m.deviceBackIn = 1 + Below(30);
  }
  if (Chance(0.003)) Autoplay(Chance(0.7));
  if (IsPlay(gGameStateCurr) && Chance(0.002) && KeyAllowed('R')) {
    Key('R', true);
    if (m.tapUp < 0) m.tapUp = 'R';
  }
  if (--m.nextJump <= 0 && gGameStateNext == gGameStateCurr) JumpToNextState();
  return false;
}
