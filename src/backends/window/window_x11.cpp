#include "backends/window/window_x11.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include <cstdlib>

namespace backends::window {

namespace {

void (*display_lost_handler)() = nullptr;

XErrorHandler default_error_handler = nullptr;

// X calls it once the connection is gone; it must not return.
int OnConnectionLost(Display*) {
  if (display_lost_handler != nullptr) display_lost_handler();
  std::_Exit(EXIT_FAILURE);
}

// The window system library wakes its waiting thread with an event sent to the window over a
// connection of its own; one sent as the window is destroyed, when the run ends, finds it gone,
// and its error may arrive only as that connection closes. That error means nothing; any other
// goes to X's own handler, which ends the program.
int OnError(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
  return default_error_handler != nullptr ? default_error_handler(display, error) : 0;
}

}  // namespace

void AwaitX11(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
    XSync(info.info.x11.display, False);
  }
}

void IgnoreWakeUpsOfAGoneWindow() {
  // The library keeps the handler it finds at its start, passes it what it does not handle
  // itself, and puts it back when it ends: set first, this one stays in force throughout.
  default_error_handler = XSetErrorHandler(OnError);
}

void WatchX11Connection(void (*display_lost)()) {
  display_lost_handler = display_lost;
  XSetIOErrorHandler(OnConnectionLost);
}

}  // namespace backends::window
