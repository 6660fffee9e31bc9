#include "backends/window/window_x11.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <cstdlib>

namespace backends::window {

namespace {

void (*display_lost_handler)() = nullptr;

// X calls it once the connection is gone; it must not return.
int OnConnectionLost(Display*) {
  if (display_lost_handler != nullptr) display_lost_handler();
  std::_Exit(EXIT_FAILURE);
}

// X's own handler of a protocol error prints it and ends the program. Here the error ends only
// the request: such errors come of requests about a window that another client destroyed
// meanwhile, and the window library goes on without their result; the window's end is told by
// its DestroyNotify event.
int OnProtocolError(Display*, XErrorEvent*) {
  return 0;
}

}  // namespace

void AwaitX11(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
    XSync(info.info.x11.display, False);
  }
}

void WatchX11(void (*display_lost)()) {
  display_lost_handler = display_lost;
  XSetIOErrorHandler(OnConnectionLost);
  XSetErrorHandler(OnProtocolError);
}

bool DestroyedBy(const SDL_Event& event, SDL_Window* window) {
  if (event.type != SDL_SYSWMEVENT || event.syswm.msg->subsystem != SDL_SYSWM_X11) return false;
  const XEvent& x_event = event.syswm.msg->msg.x11.event;
  if (x_event.type != DestroyNotify) return false;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  return SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11 &&
         x_event.xdestroywindow.window == info.info.x11.window;
}

}  // namespace backends::window
