// Tembral: a keyboard rhythm game. The entry point of the real game.
#include "game/GameMain.h"
#include "game/GameStates.h"
#include "platform/os.h"

int main()
{
  os::Configure(os::HostConfig{});
  GameStatesRegisterAll();
  return GameMain();
}
