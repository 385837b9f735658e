/*
 * Creates the game window, starts input, graphics and the frame clock in that order, and turns
 * window messages into key states, window flags and device resets. The message handler shares its
 * flags with the start-up code and, through the globals, with the game loop. Each frame is
 * bracketed by a start and an end call, with the graphics calls nested inside those of the frame
 * rate controller.
 */
#include "engine/VXSystem.h"

#include <cstdio>

#include "engine/VXFrameRateController.h"
#include "engine/VXGraphics.h"
#include "engine/VXInput.h"
#include "platform/os.h"

bool gVXWindowExists = false;
bool gVXWindowActive = false;

static const char* const CLASS_NAME = "Pelion Window Class";
// Set by minimizing or maximizing and cleared by the next restore, so the size handler can tell a
// real restore from a plain resize.
static bool sMinMaxSinceRestore = false;
// Points at string literals, so the text stays valid after VXSystemInit returns.
static const char* sInitFailure = nullptr;

const char* VXSystemInitFailure() { return sInitFailure; }

bool VXSystemInit()
{
  sInitFailure = nullptr;
  sMinMaxSinceRestore = false;
  gVXWindowActive = false;
  os::RegisterWindowClass(CLASS_NAME, VXSystemWindowProc);
  if (!os::CreateMainWindow(CLASS_NAME, "Pelion Engine", 100, 100, VXGfxWindowedWidth(), VXGfxWindowedHeight())) {
    sInitFailure = "the game window could not be created (no display?)";
    return false;
  }
  os::ShowMainWindow();
  // The MSG_CREATE case leaves this flag alone, so it is set here. MSG_DESTROY clears it, and
  // GameFrame then asks for the quit state.
  gVXWindowExists = true;
  if (!VXInputInit()) {
    sInitFailure = "no mouse was found";
    return false;
  }
  if (!VXGfxInit()) {
    sInitFailure = "the graphics device or its default font could not be created";
    return false;
  }
  if (!VXFrameRateControllerInit()) {
    sInitFailure = "the frame clock could not start";
    return false;
  }
  VXFrameRateControllerReset();
  // Drops keys recorded from messages during start-up, so the first frame begins with no key held.
  VXInputReset();
  return true;
}

bool VXSystemExit()
{
  VXGfxExit();
  return os::UnregisterWindowClass(CLASS_NAME);
}

void VXSystemReset()
{
  VXFrameRateControllerReset();
  // GameMain resets before each state, so a key press recorded on one screen does not trigger
  // again on the next.
  VXInputReset();
}

void VXSystemFrameStart()
{
  VXFrameRateControllerStart();
  VXGfxFrameStart();
}

void VXSystemFrameEnd()
{
  VXGfxFrameEnd();
  VXFrameRateControllerEnd();
}

void VXSystemSetWindowTitle(const char* title) { os::SetTitle(title); }
void VXSystemShowCursor(bool show) { os::ShowCursor(show); }
void VXSystemSetIcon(int resourceId) { os::SetIcon(resourceId); }
void VXSystemPumpMessages() { os::PumpMessages(); }
double VXSystemDisplayRefreshRate() { return os::DisplayRefreshRate(); }

long VXSystemWindowProc(unsigned message, uintptr_t wParam, intptr_t lParam)
{
  switch (message) {
    case os::MSG_CREATE:
      return 0;
    case os::MSG_DESTROY:
      gVXWindowExists = false;
      return 0;
    case os::MSG_SIZE:
      // The window is created before the graphics device, so a size message can arrive with
      // nothing to resize.
      if (!VXGfxDeviceExists()) return 0;
      // The low 16 bits hold the client width and the next 16 the height: 0x02580320 gives 800 by
      // 600.
      VXGfxSetBackBufferSize((uint32_t)(lParam & 0xFFFF), (uint32_t)((lParam >> 16) & 0xFFFF));
      if (wParam == os::SIZE_MINIMIZED) {
        gVXWindowActive = false;
        sMinMaxSinceRestore = true;
      } else if (wParam == os::SIZE_MAXIMIZED) {
        gVXWindowActive = true;
        sMinMaxSinceRestore = true;
        VXGfxResetDevice();
      } else if (wParam == os::SIZE_RESTORED) {
        gVXWindowActive = true;
        // Dragging the border also reports SIZE_RESTORED, so without the flag each step of a drag
        // would reset the device. A drag gets its reset from MSG_EXITSIZEMOVE.
        if (sMinMaxSinceRestore && VXGfxIsWindowed()) VXGfxResetDevice();
        sMinMaxSinceRestore = false;
      }
      return 0;
    case os::MSG_ACTIVATE:
      // Only the low 16 bits carry the activation state; in Win32 the high bits tell whether the
      // window is minimized.
      gVXWindowActive = (wParam & 0xFFFF) != os::WA_INACTIVE;
      return 0;
    case os::MSG_KEYDOWN:
      VXInputKeyDown((uint8_t)(wParam & 0xFF));
      return 0;
    case os::MSG_KEYUP:
      VXInputKeyUp((uint8_t)(wParam & 0xFF));
      return 0;
    case os::MSG_MOUSEMOVE:
    case os::MSG_LBUTTONDOWN:
    case os::MSG_LBUTTONUP:
    case os::MSG_RBUTTONDOWN:
    case os::MSG_RBUTTONUP:
    case os::MSG_MBUTTONDOWN:
    case os::MSG_MBUTTONUP:
    case os::MSG_MOUSEWHEEL:
      return 0;
    // This message carries no size, so the window is asked for it, and one reset then serves the
    // whole drag.
    case os::MSG_EXITSIZEMOVE: {
      if (!VXGfxDeviceExists()) return 0;
      int w = 0, h = 0;
      os::GetClientSize(&w, &h);
      VXGfxSetBackBufferSize((uint32_t)w, (uint32_t)h);
      VXGfxResetDevice();
      return 0;
    }
    default:
      return os::DefWindowProc(message, wParam, lParam);
  }
}

#include "engine/GameStateManager.h"
#include "engine/VXDebug.h"

// Variables are registered by address, while the window size goes through getters because it is
// reached by function calls.
VX_DEBUG_REGISTER
{
  VXDebugRegisterVar("gGameStateCurr", &gGameStateCurr);
  VXDebugRegisterVar("gGameStatePrev", &gGameStatePrev);
  VXDebugRegisterVar("gGameStateNext", &gGameStateNext);
  VXDebugRegisterVar("gFrameTime", &gFrameTime);
  VXDebugRegisterVar("gVXFrameTime", &gVXFrameTime);
  VXDebugRegisterVar("gVXFrameRateMax", &gVXFrameRateMax);
  VXDebugRegisterVar("gVXFrameRateCap", &gVXFrameRateCap);
  VXDebugRegisterVar("gVXWindowActive", &gVXWindowActive);
  VXDebugRegisterVar("gVXWindowExists", &gVXWindowExists);
  VXDebugRegisterVar("gVXFullScreen", &gVXFullScreen);
  VXDebugRegisterVar("gVXWorldMinX", &gVXWorldMinX);
  VXDebugRegisterVar("gVXWorldMaxX", &gVXWorldMaxX);
  VXDebugRegisterVar("gVXWorldMinY", &gVXWorldMinY);
  VXDebugRegisterVar("gVXWorldMaxY", &gVXWorldMaxY);
  VXDebugRegisterGetter("windowWidth", [](double* out) {
    *out = VXGfxGetWindowWidth();
    return true;
  });
  VXDebugRegisterGetter("windowHeight", [](double* out) {
    *out = VXGfxGetWindowHeight();
    return true;
  });
}
