// Fuzzes the mesh-file reader on a headless graphics device. A block the game cannot make
// into a list ends the game with its report; here that report ends only the input (the
// reader's fatal exit is turned into an exception caught below), and everything read is
// freed again. Inputs stay below the size of a block over the triangle-list limit.
#include <cstdlib>

#include "FuzzInput.h"
#include "engine/VXGraphics.h"
#include "engine/VXReport.h"
#include "engine/VXSystem.h"
#include "objects/CreateObjects.h"
#include "platform/os.h"

namespace {

struct FatalReport
{};

[[noreturn]] void ThrowFatal(int) { throw FatalReport{}; }

long IgnoreMessages(unsigned, uintptr_t, intptr_t) { return 0; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  os::HostConfig config;
  config.headless = true;
  os::Configure(config);
  if (!os::RegisterWindowClass("Fuzz Window Class", IgnoreMessages) ||
      !os::CreateMainWindow("Fuzz Window Class", "Fuzz", 0, 0, 800, 600))
    std::abort();
  gVXWindowActive = true;
  if (!VXGfxInit()) std::abort();
  gVXReportFatalExit = ThrowFatal;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  GameObjectListClear();
  const uint32_t copiesBefore = VXGfxVertexCopyCount();
  try {
    ReadCreateObjectMeshes(FuzzWriteInput(data, size, ".txt"));
  } catch (const FatalReport&) {}
  if (gObjectNum < 0 || gObjectNum > GAME_OBJ_NUM_MAX) std::abort();
  for (int k = 0; k < gObjectNum; ++k)
    if (gObjectList[k].pMesh) {
      const uint32_t n = VXGfxVtxListCount(gObjectList[k].pMesh);
      if (n == 0 || n % 3 != 0) std::abort();
      VXGfxFree(gObjectList[k].pMesh);
    }
  GameObjectListClear();
  if (VXGfxVertexCopyCount() != copiesBefore) std::abort();  // nothing of the input stays behind
  return 0;
}
