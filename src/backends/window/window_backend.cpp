#include "backends/window/window_backend.h"

namespace backends::window {

namespace {

// How often the wait for a key looks at the interrupt request: a signal need not wake the
// window system's own wait.
constexpr int kInterruptPollMs = 50;

bool IsModifierOrLock(SDL_Keycode key) {
  switch (key) {
    case SDLK_LCTRL:
    case SDLK_RCTRL:
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
    case SDLK_LALT:
    case SDLK_RALT:
    case SDLK_LGUI:
    case SDLK_RGUI:
    case SDLK_MODE:
    case SDLK_CAPSLOCK:
    case SDLK_NUMLOCKCLEAR:
    case SDLK_SCROLLLOCK:
      return true;
    default:
      return false;
  }
}

// The C key by its symbol in the current layout, or by its place when the layout puts another
// letter there (a Cyrillic layout).
bool IsCtrlC(const SDL_Keysym& key) {
  const bool c = key.sym == SDLK_c || key.scancode == SDL_SCANCODE_C;
  return c && (key.mod & KMOD_CTRL) != 0;
}

}  // namespace

TKeyMeaning MeaningOf(const SDL_KeyboardEvent& key) {
  if (key.repeat != 0 || IsModifierOrLock(key.keysym.sym)) return TKeyMeaning::kNone;
  return IsCtrlC(key.keysym) ? TKeyMeaning::kInterrupt : TKeyMeaning::kKey;
}

SdlSession::SdlSession() {
  // Ctrl-C in the terminal stays the program's own business instead of becoming a close request.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
}

SdlSession::~SdlSession() {
  SDL_Quit();
}

WindowBackend::WindowBackend(const TWindowOptions& options)
    : screen_(options.Scale),
      audio_(options.Mute ? nullptr : std::make_unique<SpeakerAudio>()),
      interrupt_request_(options.InterruptRequest) {}

void WindowBackend::Present() {
  if (!screen_.IsOpen()) return;
  DiscardPending();
  screen_.Show();
}

devices::TKeyResult WindowBackend::WaitForKey() {
  if (!screen_.IsOpen()) return devices::TKeyResult::kClosed;
  DiscardPending();
  if (close_requested_) return devices::TKeyResult::kClosed;
  screen_.Show();
  SDL_Event event;
  while (!Interrupted()) {
    if (SDL_WaitEventTimeout(&event, kInterruptPollMs) == 0) continue;
    if (event.type == SDL_QUIT) return devices::TKeyResult::kClosed;
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED) {
      screen_.Show();
    }
    if (event.type != SDL_KEYDOWN) continue;
    switch (MeaningOf(event.key)) {
      case TKeyMeaning::kKey:
        return devices::TKeyResult::kKey;
      case TKeyMeaning::kInterrupt:
        return devices::TKeyResult::kInterrupted;
      case TKeyMeaning::kNone:
        break;
    }
  }
  return devices::TKeyResult::kInterrupted;
}

void WindowBackend::DiscardPending() {
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) {
    if (event.type == SDL_QUIT) close_requested_ = true;
  }
}

}  // namespace backends::window
