/*
 * Keeps two 256-entry key tables, this frame's and the last one's, and answers key queries by
 * comparing them.
 */
#include "engine/VXInput.h"

#include <cstring>

#include "engine/VXSystem.h"
#include "platform/os.h"

static uint8_t sKeyCurr[256];
static uint8_t sKeyPrev[256];

bool VXInputInit()
{
  if (os::MouseButtonCount() == 0) {
    os::MessageBox("Failed to Initialize the mouse", "VXInputInit");
    return false;
  }
  return true;
}

void VXInputReset()
{
  std::memset(sKeyCurr, 0, sizeof(sKeyCurr));
  std::memset(sKeyPrev, 0, sizeof(sKeyPrev));
}

void VXInputUpdate()
{
  // The pump writes sKeyCurr through the window procedure, so copying after it would leave both
  // tables equal and no key would read as triggered or released.
  std::memcpy(sKeyPrev, sKeyCurr, sizeof(sKeyCurr));
  VXSystemPumpMessages();
}

void VXInputKeyDown(uint8_t key) { sKeyCurr[key] = 1; }
void VXInputKeyUp(uint8_t key) { sKeyCurr[key] = 0; }

bool VXInputCheckCurr(uint8_t key) { return sKeyCurr[key] == 1; }
bool VXInputCheckTriggered(uint8_t key) { return sKeyCurr[key] == 1 && sKeyPrev[key] == 0; }
bool VXInputCheckReleased(uint8_t key) { return sKeyCurr[key] == 0 && sKeyPrev[key] == 1; }
