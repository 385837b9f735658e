// The window system layer over SDL2: the one game window (title, placement, client size,
// windowed or borderless full screen, icon, cursor), the message pump that turns SDL events
// into window-procedure calls with Windows virtual-key codes, the counter and sleep. In the
// headless host the window is offscreen, messages come from a queue the harness fills, and
// the counter is virtual: it advances by the frame time at every pump and by every sleep.
#pragma once

#include <cstdint>

struct SDL_Window;

namespace os {

// Messages delivered to the window procedure (the numbers are the usual window-system ones).
enum Message : unsigned
{
  MSG_CREATE = 0x0001,
  MSG_DESTROY = 0x0002,
  MSG_SIZE = 0x0005,
  MSG_ACTIVATE = 0x0006,
  MSG_CLOSE = 0x0010,
  MSG_KEYDOWN = 0x0100,
  MSG_KEYUP = 0x0101,
  MSG_SYSKEYDOWN = 0x0104,
  MSG_SYSKEYUP = 0x0105,
  MSG_MOUSEMOVE = 0x0200,
  MSG_LBUTTONDOWN = 0x0201,
  MSG_LBUTTONUP = 0x0202,
  MSG_RBUTTONDOWN = 0x0204,
  MSG_RBUTTONUP = 0x0205,
  MSG_MBUTTONDOWN = 0x0207,
  MSG_MBUTTONUP = 0x0208,
  MSG_MOUSEWHEEL = 0x020A,
  MSG_EXITSIZEMOVE = 0x0232,
};
constexpr uintptr_t SIZE_RESTORED = 0, SIZE_MINIMIZED = 1, SIZE_MAXIMIZED = 2;
constexpr uintptr_t WA_INACTIVE = 0, WA_ACTIVE = 1;

// lParam of a size message: client width in the low 16 bits, height in the high 16 bits.
inline intptr_t MakeSizeParam(int w, int h)
{
  return (intptr_t)(((uint32_t)h << 16) | ((uint32_t)w & 0xFFFF));
}

using WindowProc = long (*)(unsigned message, uintptr_t wParam, intptr_t lParam);

// The smallest client area the window takes, real or headless: narrower or lower, the text
// units of the screens (pixels per world unit) and the font sizes made from them reach 0.
constexpr int CLIENT_W_MIN = 160;
constexpr int CLIENT_H_MIN = 120;
// The largest client size: the graphics device's largest back buffer (set when it is made;
// 0 = no bound yet). A larger request is cut to it.
void SetClientSizeLimit(int w, int h);

struct HostConfig
{
  bool headless = false;
  int clientW = 800, clientH = 600;  // windowed client size at start-up
  int displayW = 0, displayH = 0;    // 0: the real display (headless: the client size)
  bool mousePresent = true;          // headless only: false makes the mouse check fail
  double frameTime = 1.0 / 60.0;     // headless: virtual seconds per pump
};

void Configure(const HostConfig& config);  // before the window is created
const HostConfig& Config();
bool IsHeadless();

bool RegisterWindowClass(const char* className, WindowProc proc);
bool UnregisterWindowClass(const char* className);
// Creates the window windowed, hidden, at (x, y) with the given client size; sends create.
bool CreateMainWindow(const char* className, const char* title, int x, int y, int clientW, int clientH);
void ShowMainWindow();  // shows it and, as the window system does, sends size and activate
void DestroyMainWindow();
SDL_Window* SdlWindow();
void SetTitle(const char* title);
const char* Title();
void SetIcon(int resourceId);
bool HasIcon();
int ShowCursor(bool show);  // returns the new show counter (shown while >= 0)
void GetClientSize(int* w, int* h);
void GetDisplaySize(int* w, int* h);
// Borderless full screen at the display's size, or a normal window at (x, y) with the client size.
void SetFullScreenPlacement();
void SetWindowedPlacement(int x, int y, int clientW, int clientH);
bool IsFullScreenPlacement();
int MouseButtonCount();
void MessageBox(const char* text, const char* caption);

// Dispatches every waiting message to the window procedure; never blocks.
void PumpMessages();
// Headless: queue a message for the next pump (the harness's script).
void PostMessage(unsigned message, uintptr_t wParam, intptr_t lParam);
// Headless: the host's own window actions, turned into the messages a real window would send.
void HeadlessResize(int w, int h);
void HeadlessMinimize();
void HeadlessMaximize();
void HeadlessRestore();
void HeadlessActivate(bool active);
void HeadlessClose();
void SetFrameTime(double seconds);  // headless: virtual seconds per pump from now on

uint64_t Counter();
uint64_t CounterFrequency();
void Sleep(unsigned milliseconds);
// Real window: returns once the counter reaches `target` (sleeps, then spins the last stretch
// that a sleep cannot hit exactly). Returns at once when the target has passed or headless.
void WaitUntilCounter(uint64_t target);
// Real window: sleeps up to `milliseconds` but wakes as soon as an event (a key, the close
// button, a signal) is waiting; headless: the same as Sleep.
void SleepUntilMessage(unsigned milliseconds);
// The refresh rate of the display the window is on, in hertz; 60 when unknown or headless.
double DisplayRefreshRate();
void SetCounterFrequencyOverride(uint64_t frequency);  // tests: 0 exercises the zero-frequency path
void ClearCounterFrequencyOverride();

// What the window system does with a message the game leaves alone (close destroys the window).
long DefWindowProc(unsigned message, uintptr_t wParam, intptr_t lParam);
// Headless: runs at the start of every pump, before the queued messages are sent (the script).
void SetPumpHook(void (*hook)());
// The graphics layer learns of SDL's render resets through this.
void SetRenderResetHandler(void (*handler)());

// Virtual-key code of an SDL key, 0 when the game has none for it.
uint8_t VirtualKeyFromSdl(int sdlKeycode);

}  // namespace os
