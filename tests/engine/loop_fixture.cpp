/*
 * Puts recording callbacks in place of the game's states and runs GameMain over them. SetUp has to
 * come before Run: it empties the static log and registers a recorder for each id from 0 to
 * STATE_NUM_REAL - 1. Update hands control to the test's onUpdate, while loading, init, free and
 * unload append to the log.
 */
#include "engine/loop_fixture.h"

#include <sstream>

std::vector<std::string> LoopFixture::log;
std::function<void(int, int)> LoopFixture::onUpdate;
int LoopFixture::frameInState = 0;

namespace {

std::string Short(int id)
{
  std::string name = GameStateName(id);
  return name.substr(6);  // without "STATE_"
}

// The callbacks take no arguments, so the state's id is a template parameter and each id gets its
// own set of functions.
template <int ID>
struct Recorder
{
  static void Load() { LoopFixture::log.push_back(Short(ID) + ".Load"); }
  static void Init()
  {
    // Reset here rather than in Load, so the count starts again whenever Init runs, even without a
    // new Load.
    LoopFixture::frameInState = 0;
    LoopFixture::log.push_back(Short(ID) + ".Init");
  }
  static void Update()
  {
    ++LoopFixture::frameInState;
    if (LoopFixture::onUpdate) LoopFixture::onUpdate(ID, LoopFixture::frameInState);
  }
  static void Draw() {}
  static void Free() { LoopFixture::log.push_back(Short(ID) + ".Free"); }
  static void Unload() { LoopFixture::log.push_back(Short(ID) + ".Unload"); }
  static GameStateCallbacks Callbacks() { return {Load, Init, Update, Draw, Free, Unload}; }
};

template <int... IDS>
void RegisterAll(std::integer_sequence<int, IDS...>)
{
  (GameStateRegister(IDS, Recorder<IDS>::Callbacks()), ...);
}

}  // namespace

void LoopFixture::SetUp()
{
  log.clear();
  onUpdate = nullptr;
  frameInState = 0;
  RegisterAll(std::make_integer_sequence<int, STATE_NUM_REAL>{});
}

os::HostConfig LoopFixture::Headless()
{
  os::HostConfig config;
  config.headless = true;
  return config;
}

int LoopFixture::Run(int first, os::HostConfig config)
{
  os::Configure(config);
  os::SetPumpHook(nullptr);
  GameMainOptions options;
  options.firstState = first;
  return GameMain(options);
}

std::string LoopFixture::Log()
{
  std::ostringstream out;
  for (size_t i = 0; i < log.size(); ++i) out << (i ? " " : "") << log[i];
  return out.str();
}
