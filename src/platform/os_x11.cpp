/*
 * Both functions borrow SDL's own Xlib connection for the window and give up unless its subsystem
 * is X11.
 */
#include "platform/os_x11.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace os {

bool X11RequestFullScreen(SDL_Window* window, bool on)
{
  SDL_SysWMinfo info;
  // SDL reads this version before filling info, so it must be set first.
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
  // Sent to the root window, where the window manager listens with these masks.
  XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
  // Xlib buffers requests; this pushes the message out without waiting for a reply.
  XFlush(display);
  return true;
}

void X11WaitForServer(SDL_Window* window)
{
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  // False keeps events already queued, so SDL still gets them.
  XSync(info.info.x11.display, False);
}

}  // namespace os
