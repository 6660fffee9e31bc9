// Keys one by one, for the explore mode.
#include "backends/window/window_backend.h"

namespace backends::window {

// Goes by the key's place on the keyboard, not by what the layout prints there: on a French layout
// the key marked A gives 'Q'. Shift plays no part, so letters are always capitals.
devices::TKeyCode CodeOf(const SDL_Keysym& key) {
  const SDL_Scancode place = key.scancode;
  if (place >= SDL_SCANCODE_A && place <= SDL_SCANCODE_Z) {
    return static_cast<devices::TKeyCode>('A' + (place - SDL_SCANCODE_A));
  }
  if (place >= SDL_SCANCODE_1 && place <= SDL_SCANCODE_9) {
    return static_cast<devices::TKeyCode>('1' + (place - SDL_SCANCODE_1));
  }
  switch (place) {
    // SDL numbers 0 after 9, so the subtraction above cannot cover it.
    case SDL_SCANCODE_0:
      return '0';
    case SDL_SCANCODE_SPACE:
      return devices::kKeySpace;
    case SDL_SCANCODE_ESCAPE:
      return devices::kKeyEscape;
    case SDL_SCANCODE_LEFT:
      return devices::kKeyLeft;
    case SDL_SCANCODE_RIGHT:
      return devices::kKeyRight;
    case SDL_SCANCODE_UP:
      return devices::kKeyUp;
    case SDL_SCANCODE_DOWN:
      return devices::kKeyDown;
    case SDL_SCANCODE_F1:
      return devices::kKeyF1;
    default:
      return devices::kNoKey;
  }
}

devices::TKeyPress WindowBackend::ReadKey() {
  if (!screen_.IsOpen() || close_requested_) return {devices::TKeyResult::kClosed, devices::kNoKey};
  // What was drawn so far must be on the window before the user is asked for a key.
  screen_.Show();
  return NextKey();
}

}  // namespace backends::window
