// The game's single window and the engine's start-up, shutdown and per-frame steps.
// Window messages are handled by VXSystemWindowProc, called from the message pump that
// runs inside VXInputUpdate.
#pragma once

#include <cstdint>

extern bool gVXWindowExists;
extern bool gVXWindowActive;

bool VXSystemInit();
const char* VXSystemInitFailure();  // what failed in the last VXSystemInit, or null
bool VXSystemExit();
void VXSystemReset();
void VXSystemFrameStart();
void VXSystemFrameEnd();
void VXSystemSetWindowTitle(const char* title);
void VXSystemShowCursor(bool show);
void VXSystemSetIcon(int resourceId);
void VXSystemPumpMessages();
double VXSystemDisplayRefreshRate();  // hertz of the window's display, 60 when unknown

// The window procedure; messages and parameters as the platform layer delivers them.
long VXSystemWindowProc(unsigned message, uintptr_t wParam, intptr_t lParam);
