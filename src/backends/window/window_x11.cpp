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

}  // namespace

void AwaitX11(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
    XSync(info.info.x11.display, False);
  }
}

void WatchX11Connection(void (*display_lost)()) {
  display_lost_handler = display_lost;
  XSetIOErrorHandler(OnConnectionLost);
}

}  // namespace backends::window
