// What the window backend asks of X itself, past the window system library: kept apart, as the X
// headers define names (None, Status, Bool) that clash with ordinary code.
#pragma once

#include <SDL.h>

namespace backends::window {

// Returns once the X server has handled every request sent so far, so that every event it has
// for the window has arrived.
void AwaitX11(SDL_Window* window);

// Makes a lost connection to the X server (the server ended, or the client was killed) call
// `display_lost`, which must not return, instead of X's own message and exit. nullptr: exit code 1.
void WatchX11Connection(void (*display_lost)());

// Lets pass the X error of a wake-up event that the window system library sends to its window as
// the window is destroyed at the end of a run. Called before the library is started.
void IgnoreWakeUpsOfAGoneWindow();

}  // namespace backends::window
