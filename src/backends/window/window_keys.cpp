// Keys one by one, for the explore mode.
#include "backends/window/window_backend.h"

namespace backends::window {

namespace {

// How often the wait looks at the interrupt request.
constexpr int kInterruptPollMs = 50;

}  // namespace

devices::TKeyCode CodeOf(const SDL_Keysym& key) {
  const SDL_Scancode place = key.scancode;
  if (place >= SDL_SCANCODE_A && place <= SDL_SCANCODE_Z) {
    return static_cast<devices::TKeyCode>('A' + (place - SDL_SCANCODE_A));
  }
  if (place >= SDL_SCANCODE_1 && place <= SDL_SCANCODE_9) {
    return static_cast<devices::TKeyCode>('1' + (place - SDL_SCANCODE_1));
  }
  switch (place) {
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
  screen_.Show();
  SDL_Event event;
  while (!Interrupted()) {
    if (SDL_WaitEventTimeout(&event, kInterruptPollMs) == 0) continue;
    if (event.type == SDL_QUIT) return {devices::TKeyResult::kClosed, devices::kNoKey};
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED) {
      screen_.Show();
    }
    if (event.type != SDL_KEYDOWN || event.key.repeat != 0) continue;
    switch (MeaningOf(event.key)) {
      case TKeyMeaning::kKey:
        return {devices::TKeyResult::kKey, CodeOf(event.key.keysym)};
      case TKeyMeaning::kInterrupt:
        return {devices::TKeyResult::kInterrupted, devices::kNoKey};
      case TKeyMeaning::kNone:
        break;
    }
  }
  return {devices::TKeyResult::kInterrupted, devices::kNoKey};
}

}  // namespace backends::window
