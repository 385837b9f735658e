// Keyboard snapshots (current and previous frame) indexed by virtual-key code, and the three
// questions every control asks: down, went down this frame, went up this frame.
#pragma once

#include <cstdint>

// Virtual-key codes used by the game (letters and digits are their character codes).
enum : uint8_t
{
  VK_BACK = 8,
  VK_RETURN = 13,
  VK_SHIFT = 16,
  VK_CONTROL = 17,
  VK_ESCAPE = 27,
  VK_SPACE = 32,
  VK_PRIOR = 33,
  VK_NEXT = 34,
  VK_LEFT = 37,
  VK_UP = 38,
  VK_RIGHT = 39,
  VK_DOWN = 40,
  VK_DELETE = 46,
  VK_F1 = 112,
  VK_F2 = 113,
  VK_F3 = 114,
  VK_F4 = 115,
};

bool VXInputInit();
void VXInputReset();
void VXInputUpdate();
void VXInputKeyDown(uint8_t key);  // from the window procedure
void VXInputKeyUp(uint8_t key);

bool VXInputCheckCurr(uint8_t key);
bool VXInputCheckTriggered(uint8_t key);
bool VXInputCheckReleased(uint8_t key);
