/*
 * Compares, at each pump, the keys that the current play's notes call for with the keys already
 * posted down, and posts only the differences. The wishes are worked out afresh from the note pool
 * each time, while sKeyDown remembers between pumps what was posted.
 */
#include "play/Autoplay.h"

#include "engine/VXDebug.h"

bool gAutoplayOn = false;
static bool sKeyDown[PLAY_KEY_NUM];  // keys this player has posted down

bool AutoplayWantsLane(const PlayState* play, int lane)
{
  const int laneX = (int)play->level->laneX[lane];
  const GameObjectInstance* lowest = nullptr;
  for (const GameObjectInstance& inst : play->pool)
    if (PlayIsNote(&inst) && (int)inst.pos.x == laneX && (!lowest || inst.pos.y < lowest->pos.y))
      lowest = &inst;
  if (!lowest) return false;
  // A note moves by the velocity of the frame before, so its next position is known.
  const float y = lowest->pos.y + lowest->vel.y;
  return y >= -47.0f && y <= -41.0f;
}

static void PostKey(int key, bool down)
{
  if (sKeyDown[key] == down) return;
  sKeyDown[key] = down;
  VXDebugPostKey(PLAY_LANE_KEYS[key], down);
}

void AutoplayPump()
{
  // All false unless a play runs with autoplay on, so switching it off or leaving the play
  // releases every key still posted down.
  bool want[PLAY_KEY_NUM] = {};
  const PlayState* play = gPlayCurrent;
  if (gAutoplayOn && play && play->level)
    for (int lane = 0; lane < play->level->laneCount; ++lane)
      want[play->level->keys[lane]] = AutoplayWantsLane(play, lane);
  for (int key = 0; key < PLAY_KEY_NUM; ++key) PostKey(key, want[key]);
}

static bool AutoplayCommand(const std::vector<std::string>& args)
{
  if (args.size() != 1 || (args[0] != "on" && args[0] != "off")) return false;
  gAutoplayOn = args[0] == "on";
  return true;
}

VX_DEBUG_REGISTER
{
  VXDebugRegisterVar("gAutoplayOn", &gAutoplayOn);
  VXDebugRegisterCommand("autoplay", "autoplay on|off", AutoplayCommand);
  VXDebugRegisterPumpHook(AutoplayPump);
}
