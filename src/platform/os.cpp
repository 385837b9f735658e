#include "platform/os.h"

#include "platform/os_x11.h"

#include <SDL.h>

#include <malloc.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <ctime>

// The graphics driver's shader-cache writer lowers its own thread to the lowest priority
// (nice 19). The process can only end once every thread has run once more, and on a busy
// machine a thread that low waits seconds for its turn: quitting would hang on. So no thread
// of the game is made nicer than normal; every other use of the call is passed on as it is.
// (The cache itself stays: without it every screen's first frame compiles shaders.)
extern "C" int setpriority(__priority_which_t which, id_t who, int prio) noexcept
{
  const bool ownThread =
      which == PRIO_PROCESS && (who == 0 || (pid_t)who == getpid() || (pid_t)who == (pid_t)syscall(SYS_gettid));
  if (ownThread && prio > 0) prio = 0;
  return (int)syscall(SYS_setpriority, (int)which, who, prio);
}

namespace os {

namespace {

struct QueuedMessage
{
  unsigned message;
  uintptr_t wParam;
  intptr_t lParam;
};

struct OsState
{
  HostConfig config;
  bool configured = false;
  std::string className;
  WindowProc proc = nullptr;
  SDL_Window* window = nullptr;
  bool windowGone = false;  // destroyed as far as the game is concerned
  std::string title;
  bool hasIcon = false;
  int cursorCounter = 0;
  bool fullScreenPlacement = false;
  int headlessW = 800, headlessH = 600;  // the offscreen window's client size
  int restoreW = 800, restoreH = 600;    // size to come back to after a maximise
  std::deque<QueuedMessage> queue;
  uint64_t virtualCounter = 0;
  bool frequencyOverridden = false;
  uint64_t frequencyOverride = 0;
  void (*pumpHook)() = nullptr;
  void (*renderResetHandler)() = nullptr;
};

OsState s;

const uint64_t VIRTUAL_FREQUENCY = 1000000000ull;  // nanoseconds
const uint64_t SPIN_MICROSECONDS = 500;             // the end of a paced wait that is spun

long Send(unsigned message, uintptr_t wParam, intptr_t lParam)
{
  return s.proc ? s.proc(message, wParam, lParam) : 0;
}

// Without a GPU, Mesa's software rasterizer starts a thread per core (up to 16): on an idle
// screen they spin for little gain and take most of the machine. Four draw the heaviest
// frame as fast. A count the user set is kept.
void LimitRasterizerThreads()
{
  const int threads = std::min(4, std::max(1, SDL_GetCPUCount()));
  setenv("LP_NUM_THREADS", std::to_string(threads).c_str(), 0);
}

bool InitVideo()
{
  if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
  LimitRasterizerThreads();
  if (s.config.headless && !std::getenv("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::printf("Video could not start: %s\n", SDL_GetError());
    return false;
  }
  return true;
}

// A window a player can see, as opposed to the headless host's offscreen one.
bool OnADisplay()
{
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
}

void PostSize(uintptr_t kind, int w, int h) { PostMessage(MSG_SIZE, kind, MakeSizeParam(w, h)); }

int sClientWMax = 0, sClientHMax = 0;

void ClampClientSize(int* w, int* h)
{
  if (sClientWMax > 0 && *w > sClientWMax) *w = sClientWMax;
  if (sClientHMax > 0 && *h > sClientHMax) *h = sClientHMax;
  if (*w < CLIENT_W_MIN) *w = CLIENT_W_MIN;
  if (*h < CLIENT_H_MIN) *h = CLIENT_H_MIN;
}

// The game's own icon: a neon note falling into a lime hit line, drawn in code.
SDL_Surface* MakeIconSurface()
{
  const int N = 32;
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormat(0, N, N, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!icon) return nullptr;
  auto* px = (uint32_t*)icon->pixels;
  for (int y = 0; y < N; ++y)
    for (int x = 0; x < N; ++x) {
      uint32_t c = 0xFF0A0618;  // night blue
      const float dx = (x - 15.5f) / 15.5f, dy = (y - 15.5f) / 15.5f;
      if (dx * dx + dy * dy > 1.0f)
        c = 0x00000000;
      else if (y >= 22 && y <= 24)
        c = 0xFFCCFF00;  // hit line
      else if (y >= 9 && y <= 17 && x >= 8 && x <= 23)
        c = 0xFF00C8FF - (uint32_t)(y - 9) * 0x00001100;  // note
      px[y * (icon->pitch / 4) + x] = c;
    }
  return icon;
}

}  // namespace

// A hang-up (the terminal closed) ends the game as SIGTERM and SIGINT do, through SDL: the
// window closes at the next pump and the game shuts down as from its own Exit, saving what it
// would save then. A second one ends the process at once.
static volatile std::sig_atomic_t sHangUp = 0;
static void OnHangUp(int) { sHangUp = 1; }

// Every frame, the renderer and the graphics driver allocate and free buffers of a few
// megabytes (the frame's vertices, their uploads). By default the C library hands such
// blocks to the system and back each time, so every frame faulted in freshly zeroed pages
// (about 2000 of them in a full particle frame, some milliseconds of processor time). They
// stay in the heap instead; the game gives the heap back between screens (malloc_trim).
static void KeepFrameBuffersInTheHeap()
{
#if defined(__GLIBC__)
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
#endif
}

void Configure(const HostConfig& config)
{
  KeepFrameBuffersInTheHeap();
  // A console that went away (`tembral | head`) is no reason to end: a failed write of a
  // diagnostic line is only lost.
  std::signal(SIGPIPE, SIG_IGN);
  if (!config.headless) {
    struct sigaction action = {};
    action.sa_handler = OnHangUp;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    sigaction(SIGHUP, &action, nullptr);
  }
  s.config = config;
  s.configured = true;
  ClampClientSize(&s.config.clientW, &s.config.clientH);
  if (s.config.displayW <= 0 || s.config.displayH <= 0) {
    s.config.displayW = s.config.headless ? s.config.clientW : 0;
    s.config.displayH = s.config.headless ? s.config.clientH : 0;
  } else {
    ClampClientSize(&s.config.displayW, &s.config.displayH);
  }
}

const HostConfig& Config() { return s.config; }

void SetClientSizeLimit(int w, int h)
{
  sClientWMax = w;
  sClientHMax = h;
  if (s.config.headless) ClampClientSize(&s.headlessW, &s.headlessH);
}
bool IsHeadless() { return s.config.headless; }

bool RegisterWindowClass(const char* className, WindowProc proc)
{
  s.className = className;
  s.proc = proc;
  return true;
}

bool UnregisterWindowClass(const char* className)
{
  if (s.className != className) return false;
  DestroyMainWindow();
  // Offscreen, the window goes with the class so that a second start-up in the same process
  // (tests) begins from nothing. A visible window is left to the end of the process, which
  // follows at once: taking a full-screen window down through SDL waits up to a tenth of a
  // second for the window manager to give the screen back first.
  if (s.window && !OnADisplay()) SDL_DestroyWindow(s.window);
  s.window = nullptr;
  s.className.clear();
  s.proc = nullptr;
  s.queue.clear();
  s.fullScreenPlacement = false;
  return true;
}

bool CreateMainWindow(const char* className, const char* title, int x, int y, int clientW, int clientH)
{
  if (s.className != className || !InitVideo()) return false;
  if (s.config.headless) {  // the harness chooses the window's size
    clientW = s.config.clientW;
    clientH = s.config.clientH;
  }
  ClampClientSize(&clientW, &clientH);
  Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  s.window = SDL_CreateWindow(title, x, y, clientW, clientH, flags);
  if (!s.window) {
    std::printf("The window could not be created: %s\n", SDL_GetError());
    return false;
  }
  SDL_SetWindowMinimumSize(s.window, CLIENT_W_MIN, CLIENT_H_MIN);
  SDL_StopTextInput();
  s.windowGone = false;
  s.title = title;
  s.headlessW = s.restoreW = clientW;
  s.headlessH = s.restoreH = clientH;
  s.virtualCounter = 0;
  Send(MSG_CREATE, 0, 0);
  return true;
}

void ShowMainWindow()
{
  if (!s.window) return;
  SDL_ShowWindow(s.window);
  // Showing a window activates it: the window system sends a size and an activate message
  // while the window is being shown, before any graphics device exists, so the size is
  // ignored and the first frame already runs active. (Under an X server without a window
  // manager no focus event ever comes, so the activation is not left to SDL's events.)
  int w = s.headlessW, h = s.headlessH;
  if (!s.config.headless) SDL_GetWindowSizeInPixels(s.window, &w, &h);
  Send(MSG_SIZE, SIZE_RESTORED, MakeSizeParam(w, h));
  Send(MSG_ACTIVATE, WA_ACTIVE, 0);
}

void DestroyMainWindow()
{
  if (!s.window || s.windowGone) return;
  // The SDL window stays alive until the class goes: the frame that saw the close still
  // draws and presents, into a window the player no longer sees. A visible window is not
  // hidden through SDL (from full screen that waits on the window manager); it goes with
  // the process a frame or two later.
  if (!OnADisplay()) SDL_HideWindow(s.window);
  s.windowGone = true;
  Send(MSG_DESTROY, 0, 0);
}

SDL_Window* SdlWindow() { return s.window; }

void SetTitle(const char* title)
{
  s.title = title;
  if (s.window) SDL_SetWindowTitle(s.window, title);
}

const char* Title() { return s.title.c_str(); }

void SetIcon(int resourceId)
{
  if (resourceId != 103 || !s.window) return;  // the game has one icon resource
  SDL_Surface* icon = MakeIconSurface();
  if (!icon) return;
  SDL_SetWindowIcon(s.window, icon);
  SDL_FreeSurface(icon);
  s.hasIcon = true;
}

bool HasIcon() { return s.hasIcon; }

int ShowCursor(bool show)
{
  s.cursorCounter += show ? 1 : -1;
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(s.cursorCounter >= 0 ? SDL_ENABLE : SDL_DISABLE);
  return s.cursorCounter;
}

void GetClientSize(int* w, int* h)
{
  if (s.config.headless || !s.window) {
    *w = s.headlessW;
    *h = s.headlessH;
    return;
  }
  SDL_GetWindowSizeInPixels(s.window, w, h);
}

void GetDisplaySize(int* w, int* h)
{
  if (s.config.headless) {
    *w = s.config.displayW;
    *h = s.config.displayH;
    return;
  }
  SDL_DisplayMode mode;
  const int index = s.window ? SDL_GetWindowDisplayIndex(s.window) : 0;
  if (SDL_GetDesktopDisplayMode(index < 0 ? 0 : index, &mode) == 0) {
    *w = mode.w;
    *h = mode.h;
  } else {
    *w = 800;
    *h = 600;
  }
}

void SetFullScreenPlacement()
{
  s.fullScreenPlacement = true;
  if (!s.window) return;
  if (s.config.headless) {
    s.headlessW = s.config.displayW;
    s.headlessH = s.config.displayH;
    SDL_SetWindowSize(s.window, s.headlessW, s.headlessH);
    PostSize(SIZE_RESTORED, s.headlessW, s.headlessH);
    return;
  }
  // A borderless window over the whole display, and the window manager's full-screen state
  // where there is a window manager (a bare X server has none and honours only the first).
  int w = 0, h = 0;
  GetDisplaySize(&w, &h);
  SDL_SetWindowBordered(s.window, SDL_FALSE);
  SDL_SetWindowPosition(s.window, 0, 0);
  SDL_SetWindowSize(s.window, w, h);
  if (!X11RequestFullScreen(s.window, true)) SDL_SetWindowFullscreen(s.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
  SDL_ShowWindow(s.window);
}

void SetWindowedPlacement(int x, int y, int clientW, int clientH)
{
  s.fullScreenPlacement = false;
  if (!s.window) return;
  ClampClientSize(&clientW, &clientH);
  if (s.config.headless) {
    s.headlessW = s.restoreW = clientW;
    s.headlessH = s.restoreH = clientH;
    SDL_SetWindowSize(s.window, clientW, clientH);
    PostSize(SIZE_RESTORED, clientW, clientH);
    return;
  }
  if (!X11RequestFullScreen(s.window, false)) SDL_SetWindowFullscreen(s.window, 0);
  SDL_SetWindowBordered(s.window, SDL_TRUE);
  SDL_SetWindowSize(s.window, clientW, clientH);
  SDL_SetWindowPosition(s.window, x, y);
  SDL_ShowWindow(s.window);
}

bool IsFullScreenPlacement() { return s.fullScreenPlacement; }

int MouseButtonCount()
{
  // A desktop always offers a pointer; the headless host can be told there is none.
  if (s.config.headless) return s.config.mousePresent ? 3 : 0;
  return 3;
}

void MessageBox(const char* text, const char* caption)
{
  if (s.config.headless || !s.window) {
    std::printf("%s: %s\n", caption, text);
    std::fflush(stdout);
    return;
  }
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, nullptr);
}

uint8_t VirtualKeyFromSdl(int key)
{
  if (key >= SDLK_a && key <= SDLK_z) return (uint8_t)('A' + (key - SDLK_a));
  if (key >= SDLK_0 && key <= SDLK_9) return (uint8_t)('0' + (key - SDLK_0));
  if (key >= SDLK_F1 && key <= SDLK_F12) return (uint8_t)(112 + (key - SDLK_F1));
  switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return 13;
    case SDLK_ESCAPE:
      return 27;
    case SDLK_SPACE:
      return 32;
    case SDLK_BACKSPACE:
      return 8;
    case SDLK_TAB:
      return 9;
    case SDLK_LEFT:
      return 37;
    case SDLK_UP:
      return 38;
    case SDLK_RIGHT:
      return 39;
    case SDLK_DOWN:
      return 40;
    case SDLK_PAGEUP:
      return 33;
    case SDLK_PAGEDOWN:
      return 34;
    case SDLK_HOME:
      return 36;
    case SDLK_END:
      return 35;
    case SDLK_INSERT:
      return 45;
    case SDLK_DELETE:
      return 46;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
      return 17;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
      return 16;
    case SDLK_LALT:
    case SDLK_RALT:
      return 18;
    default:
      return 0;
  }
}

void SetPumpHook(void (*hook)()) { s.pumpHook = hook; }
void SetRenderResetHandler(void (*handler)()) { s.renderResetHandler = handler; }

static void TranslateWindowEvent(const SDL_WindowEvent& e)
{
  int w = 0, h = 0;
  switch (e.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      GetClientSize(&w, &h);
      Send(MSG_SIZE, (SDL_GetWindowFlags(s.window) & SDL_WINDOW_MAXIMIZED) ? SIZE_MAXIMIZED : SIZE_RESTORED,
           MakeSizeParam(w, h));
      break;
    case SDL_WINDOWEVENT_RESIZED:  // the player (or the window manager) resized the window
      Send(MSG_EXITSIZEMOVE, 0, 0);
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
      Send(MSG_SIZE, SIZE_MINIMIZED, 0);
      break;
    case SDL_WINDOWEVENT_MAXIMIZED:
      GetClientSize(&w, &h);
      Send(MSG_SIZE, SIZE_MAXIMIZED, MakeSizeParam(w, h));
      break;
    case SDL_WINDOWEVENT_RESTORED:
      GetClientSize(&w, &h);
      Send(MSG_SIZE, SIZE_RESTORED, MakeSizeParam(w, h));
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      Send(MSG_ACTIVATE, WA_ACTIVE, 0);
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      Send(MSG_ACTIVATE, WA_INACTIVE, 0);
      break;
    case SDL_WINDOWEVENT_CLOSE:
      Send(MSG_CLOSE, 0, 0);
      break;
    default:
      break;
  }
}

static unsigned MouseButtonMessage(const SDL_MouseButtonEvent& e)
{
  const bool down = e.type == SDL_MOUSEBUTTONDOWN;
  if (e.button == SDL_BUTTON_LEFT) return down ? MSG_LBUTTONDOWN : MSG_LBUTTONUP;
  if (e.button == SDL_BUTTON_RIGHT) return down ? MSG_RBUTTONDOWN : MSG_RBUTTONUP;
  return down ? MSG_MBUTTONDOWN : MSG_MBUTTONUP;
}

static void TranslateKey(const SDL_KeyboardEvent& e)
{
  const bool down = e.type == SDL_KEYDOWN;
  const int key = e.keysym.sym;
  const uint8_t vk = VirtualKeyFromSdl(key);
  // Alt combinations and F10 are system keys: they never reach the game's key states.
  const bool system = (e.keysym.mod & KMOD_ALT) || key == SDLK_F10 || key == SDLK_LALT || key == SDLK_RALT;
  if (system) {
    Send(down ? MSG_SYSKEYDOWN : MSG_SYSKEYUP, vk, 0);
    return;
  }
  if (vk == 0) return;
  Send(down ? MSG_KEYDOWN : MSG_KEYUP, vk, 0);
}

void PumpMessages()
{
  if (s.config.headless) {
    if (s.pumpHook) s.pumpHook();  // may change the frame time for this very frame
    s.virtualCounter += (uint64_t)std::llround(s.config.frameTime * (double)VIRTUAL_FREQUENCY);
  }
  if (sHangUp && !s.config.headless && !s.windowGone) {
    sHangUp = 0;
    Send(MSG_CLOSE, 0, 0);
  }
  SDL_Event e;
  while (SDL_WasInit(SDL_INIT_EVENTS) && SDL_PollEvent(&e)) {
    if (e.type == SDL_RENDER_TARGETS_RESET || e.type == SDL_RENDER_DEVICE_RESET) {
      if (s.renderResetHandler) s.renderResetHandler();
      continue;
    }
    if (s.config.headless || s.windowGone) continue;  // the script is the only input there
    switch (e.type) {
      case SDL_QUIT:
        Send(MSG_CLOSE, 0, 0);
        break;
      case SDL_WINDOWEVENT:
        TranslateWindowEvent(e.window);
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        TranslateKey(e.key);
        break;
      case SDL_MOUSEMOTION:
        Send(MSG_MOUSEMOVE, 0, 0);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        Send(MouseButtonMessage(e.button), 0, 0);
        break;
      case SDL_MOUSEWHEEL:
        Send(MSG_MOUSEWHEEL, 0, 0);
        break;
      default:
        break;
    }
  }
  while (!s.queue.empty()) {
    const QueuedMessage m = s.queue.front();
    s.queue.pop_front();
    Send(m.message, m.wParam, m.lParam);
  }
}

void PostMessage(unsigned message, uintptr_t wParam, intptr_t lParam)
{
  s.queue.push_back({message, wParam, lParam});
}

void HeadlessResize(int w, int h)
{
  // A drag of the border: size messages while dragging, then the end of the drag.
  ClampClientSize(&w, &h);
  s.headlessW = s.restoreW = w;
  s.headlessH = s.restoreH = h;
  if (s.window) SDL_SetWindowSize(s.window, w, h);
  PostSize(SIZE_RESTORED, w, h);
  PostMessage(MSG_EXITSIZEMOVE, 0, 0);
}

void HeadlessMinimize()
{
  PostMessage(MSG_ACTIVATE, WA_INACTIVE, 0);
  PostSize(SIZE_MINIMIZED, 0, 0);
}

void HeadlessMaximize()
{
  s.restoreW = s.headlessW;
  s.restoreH = s.headlessH;
  s.headlessW = s.config.displayW;
  s.headlessH = s.config.displayH;
  if (s.window) SDL_SetWindowSize(s.window, s.headlessW, s.headlessH);
  PostSize(SIZE_MAXIMIZED, s.headlessW, s.headlessH);
  PostMessage(MSG_ACTIVATE, WA_ACTIVE, 0);
}

void HeadlessRestore()
{
  s.headlessW = s.restoreW;
  s.headlessH = s.restoreH;
  if (s.window) SDL_SetWindowSize(s.window, s.headlessW, s.headlessH);
  PostSize(SIZE_RESTORED, s.headlessW, s.headlessH);
  PostMessage(MSG_ACTIVATE, WA_ACTIVE, 0);
}

void HeadlessActivate(bool active) { PostMessage(MSG_ACTIVATE, active ? WA_ACTIVE : WA_INACTIVE, 0); }
void HeadlessClose() { PostMessage(MSG_CLOSE, 0, 0); }
void SetFrameTime(double seconds) { s.config.frameTime = seconds; }

long DefWindowProc(unsigned message, uintptr_t, intptr_t)
{
  if (message == MSG_CLOSE) DestroyMainWindow();
  return 0;
}

uint64_t Counter()
{
  if (s.config.headless) return s.virtualCounter;
  return SDL_GetPerformanceCounter();
}

uint64_t CounterFrequency()
{
  if (s.frequencyOverridden) return s.frequencyOverride;
  if (s.config.headless) return VIRTUAL_FREQUENCY;
  return SDL_GetPerformanceFrequency();
}

void Sleep(unsigned milliseconds)
{
  if (s.config.headless) {
    s.virtualCounter += (uint64_t)milliseconds * (VIRTUAL_FREQUENCY / 1000);
    return;
  }
  SDL_Delay(milliseconds);
}

void WaitUntilCounter(uint64_t target)
{
  if (s.config.headless) return;
  const uint64_t frequency = SDL_GetPerformanceFrequency();
  // A sleep wakes up to a few tenths of a millisecond late; the rest is spun.
  const uint64_t spin = frequency / 1000 * SPIN_MICROSECONDS / 1000;
  for (;;) {
    const uint64_t now = SDL_GetPerformanceCounter();
    if (now >= target) return;
    const uint64_t left = target - now;
    if (left <= spin) continue;
    const double seconds = (double)(left - spin) / (double)frequency;
    timespec t{};
    t.tv_sec = (time_t)seconds;
    t.tv_nsec = (long)((seconds - (double)t.tv_sec) * 1e9);
    nanosleep(&t, nullptr);
  }
}

void SleepUntilMessage(unsigned milliseconds)
{
  if (s.config.headless || !SDL_WasInit(SDL_INIT_EVENTS)) {
    Sleep(milliseconds);
    return;
  }
  // Slept in short steps: the close button, a signal, a key or the window coming back wake
  // it at once. Events stay queued for the pump; the pointer's movements wake nothing.
  const uint64_t end = SDL_GetTicks64() + milliseconds;
  for (;;) {
    SDL_PumpEvents();
    if (SDL_HasEvent(SDL_QUIT) || SDL_HasEvent(SDL_WINDOWEVENT) || SDL_HasEvents(SDL_KEYDOWN, SDL_KEYUP)) return;
    const uint64_t now = SDL_GetTicks64();
    if (now >= end) return;
    SDL_Delay((Uint32)std::min<uint64_t>(10, end - now));
  }
}

double DisplayRefreshRate()
{
  if (s.config.headless) return 60.0;
  SDL_DisplayMode mode{};
  if (s.window && SDL_GetWindowDisplayMode(s.window, &mode) == 0 && mode.refresh_rate > 0)
    return mode.refresh_rate;
  const int index = s.window ? SDL_GetWindowDisplayIndex(s.window) : 0;
  if (SDL_GetCurrentDisplayMode(index < 0 ? 0 : index, &mode) == 0 && mode.refresh_rate > 0)
    return mode.refresh_rate;
  return 60.0;
}

void SetCounterFrequencyOverride(uint64_t frequency)
{
  s.frequencyOverridden = true;
  s.frequencyOverride = frequency;
}

void ClearCounterFrequencyOverride() { s.frequencyOverridden = false; }

}  // namespace os
