// The one thing the window layer asks of the X window manager itself: full-screen state on or
// off for a mapped window, sent and not waited for (SDL waits up to a tenth of a second for
// the window manager to answer, and without one the whole tenth, in the frame that switches).
#pragma once

struct SDL_Window;

namespace os {

// False when the window is not an X11 one (the caller then asks SDL instead).
bool X11RequestFullScreen(SDL_Window* window, bool on);
// Waits until the X server has handled everything sent to it so far (a presented frame
// included; the start-up benchmark's "first visible frame"); nothing when not X11.
void X11WaitForServer(SDL_Window* window);

}  // namespace os
