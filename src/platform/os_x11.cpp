#include "platform/os_x11.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <link.h>

#include <cstdlib>
#include <cstring>
#include <thread>

namespace os {

namespace {

std::thread sDriverLoader;

// Keeps every GL driver module loaded so far in memory for the whole run.
int PinDriver(dl_phdr_info* info, size_t, void*)
{
  const char* name = info->dlpi_name;
  const size_t n = name ? std::strlen(name) : 0;
  if (n > 7 && std::strcmp(name + n - 7, "_dri.so") == 0) dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
  return 0;
}

// On a connection of its own: asking for the screen's GL configurations loads and links the
// GL driver (with a software rasteriser, its compiler too), which the window then finds ready.
void LoadDriver()
{
  Display* display = XOpenDisplay(nullptr);
  if (!display) return;
  if (void* gl = dlopen("libGL.so.1", RTLD_NOW | RTLD_LOCAL)) {
    using GetConfigs = void* (*)(Display*, int, int*);
    if (auto getConfigs = (GetConfigs)dlsym(gl, "glXGetFBConfigs")) {
      int count = 0;
      if (void* configs = getConfigs(display, DefaultScreen(display), &count)) XFree(configs);
    }
    dl_iterate_phdr(PinDriver, nullptr);  // this connection's screen goes, the driver stays
  }
  XCloseDisplay(display);
}

}  // namespace

void X11StartDriverLoad()
{
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (sDriverLoader.joinable() || !std::getenv("DISPLAY") || (driver && std::strcmp(driver, "x11") != 0)) return;
  if (!XInitThreads()) return;  // two connections in two threads
  sDriverLoader = std::thread(LoadDriver);
}

void X11FinishDriverLoad()
{
  if (sDriverLoader.joinable()) sDriverLoader.join();
}

bool X11RequestFullScreen(SDL_Window* window, bool on)
{
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  Display* display = info.info.x11.display;
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = info.info.x11.window;
  e.xclient.message_type = XInternAtom(display, "_NET_WM_STATE", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = on ? 1 : 0;  // add, remove
  e.xclient.data.l[1] = (long)XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
  e.xclient.data.l[3] = 1;  // from a normal application
  XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
  XFlush(display);
  return true;
}

void X11WaitForServer(SDL_Window* window)
{
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  XSync(info.info.x11.display, False);
}

}  // namespace os
