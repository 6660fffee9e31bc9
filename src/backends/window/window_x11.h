// What the window backend asks of X itself, past the window system library: kept apart, as the X
// headers define names (None, Status, Bool) that clash with ordinary code.
#pragma once

#include <SDL.h>

namespace backends::window {

// Returns once the X server has handled every request sent so far, so that every event it has
// for the window has arrived.
void AwaitX11(SDL_Window* window);

// Makes a lost connection to the X server (the server ended, or the client was killed) call
// `display_lost`, which must not return, instead of X's own message and exit (nullptr: exit code
// 1), and a protocol error end only the request that caused it. For every connection to come,
// from before the window system library opens its own, so that one lost while it is set up is
// told too.
void WatchX11(void (*display_lost)());

// Whether `event` tells that another client destroyed the X window of `window` (SDL_SYSWMEVENT
// must be enabled).
bool DestroyedBy(const SDL_Event& event, SDL_Window* window);

}  // namespace backends::window
