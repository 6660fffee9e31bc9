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

bool IsFullScreenToggle(const SDL_Keysym& key) {
  const bool enter = key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER;
  return key.sym == SDLK_F11 || (enter && (key.mod & KMOD_ALT) != 0);
}

void Quiet(void*, int, SDL_LogPriority, const char*) {}

}  // namespace

TKeyMeaning MeaningOf(const SDL_KeyboardEvent& key) {
  if (key.repeat != 0 || IsModifierOrLock(key.keysym.sym)) return TKeyMeaning::kNone;
  if (IsFullScreenToggle(key.keysym)) return TKeyMeaning::kToggleFullScreen;
  return IsCtrlC(key.keysym) ? TKeyMeaning::kInterrupt : TKeyMeaning::kKey;
}

SdlSession::SdlSession() {
  SDL_LogSetOutputFunction(Quiet, nullptr);
  // Ctrl-C in the terminal stays the program's own business instead of becoming a close request.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
}

SdlSession::~SdlSession() {
  SDL_Quit();
}

WindowBackend::WindowBackend(const TWindowOptions& options)
    : screen_(options),
      audio_(options.Mute ? nullptr : std::make_unique<SpeakerAudio>()),
      interrupt_request_(options.InterruptRequest) {}

void WindowBackend::Present() {
  if (!screen_.IsOpen()) return;
  screen_.Show();
  TakePending();
}

// Keys typed before the wait are dropped, also those still on their way: the window system is
// first asked to hand over everything it has.
devices::TKeyResult WindowBackend::WaitForKey() {
  if (!screen_.IsOpen()) return devices::TKeyResult::kClosed;
  screen_.Show();
  screen_.AwaitWindowSystem();
  TakePending();
  if (close_requested_) return devices::TKeyResult::kClosed;
  return NextKey().Result;
}

devices::TKeyPress WindowBackend::NextKey() {
  SDL_Event event;
  while (!Interrupted()) {
    if (SDL_WaitEventTimeout(&event, kInterruptPollMs) == 0) continue;
    switch (Handle(event)) {
      case TOutcome::kKey:
        return {devices::TKeyResult::kKey, CodeOf(event.key.keysym)};
      case TOutcome::kClosed:
        return {devices::TKeyResult::kClosed, devices::kNoKey};
      case TOutcome::kInterrupted:
        return {devices::TKeyResult::kInterrupted, devices::kNoKey};
      case TOutcome::kNothing:
        break;
    }
  }
  return {devices::TKeyResult::kInterrupted, devices::kNoKey};
}

// A window that another client destroyed ends the run as one closed by its user.
WindowBackend::TOutcome WindowBackend::Handle(const SDL_Event& event) {
  if (event.type == SDL_QUIT || screen_.DestroyedBy(event)) return TOutcome::kClosed;
  if (event.type == SDL_WINDOWEVENT && (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                                        event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)) {
    screen_.Redraw();
  }
  if (event.type != SDL_KEYDOWN) return TOutcome::kNothing;
  switch (MeaningOf(event.key)) {
    case TKeyMeaning::kKey:
      return TOutcome::kKey;
    case TKeyMeaning::kInterrupt:
      return TOutcome::kInterrupted;
    case TKeyMeaning::kToggleFullScreen:
      screen_.ToggleFullScreen();
      return TOutcome::kNothing;
    case TKeyMeaning::kNone:
      return TOutcome::kNothing;
  }
  return TOutcome::kNothing;
}

void WindowBackend::TakePending() {
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) {
    if (Handle(event) == TOutcome::kClosed) close_requested_ = true;
  }
}

}  // namespace backends::window
