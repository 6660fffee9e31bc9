// The window backend: the screen in a window, the speaker on the sound card, the final key from
// the window's keyboard.
#pragma once

#include <SDL.h>

#include <csignal>
#include <memory>

#include "backends/window/window_abi.h"
#include "backends/window/window_audio.h"
#include "backends/window/window_screen.h"
#include "devices/devices.h"

namespace backends::window {

enum class TKeyMeaning {
  kNone,       // not a key of its own: a modifier alone, or the keyboard repeating a held key
  kKey,        // a key that ends the wait
  kInterrupt,  // Ctrl-C
  kToggleFullScreen,  // F11 or Alt+Enter: the window's business, not the program's
};

TKeyMeaning MeaningOf(const SDL_KeyboardEvent& key);

// The key's identity for the explore mode: letters and digits by their place on the keyboard, so
// that they work under any layout, and Space, Esc, the arrows and F1; kNoKey for others.
devices::TKeyCode CodeOf(const SDL_Keysym& key);

// Owns the window system for the backend's lifetime; shuts it down last. The library's own log
// stays silent: what the user needs to know, the program says.
class SdlSession {
 public:
  SdlSession();
  ~SdlSession();
  SdlSession(const SdlSession&) = delete;
  SdlSession& operator=(const SdlSession&) = delete;
};

class WindowBackend final : public devices::Backend {
 public:
  explicit WindowBackend(const TWindowOptions& options);

  graph::Display& display() override { return screen_; }
  devices::AudioSink* audio() override { return audio_.get(); }
  void Present() override;
  devices::TKeyResult WaitForKey() override;
  // Keys typed ahead are kept; the window is shown while it waits.
  devices::TKeyPress ReadKey() override;

 private:
  // What one event asks of the wait.
  enum class TOutcome { kNothing, kKey, kClosed, kInterrupted };

  bool Interrupted() const { return interrupt_request_ != nullptr && *interrupt_request_ != 0; }
  // Acts on one event of the window system: the window's own (redraw, resize, full screen) at
  // once; what ends the wait is given back.
  TOutcome Handle(const SDL_Event& event);
  // Handles every pending event: keys typed so far are dropped, a close request is remembered
  // for the wait.
  void TakePending();
  // Waits for the next key that ends a wait, handling the window's own events meanwhile.
  devices::TKeyPress NextKey();

  SdlSession session_;
  WindowScreen screen_;
  std::unique_ptr<SpeakerAudio> audio_;
  const volatile std::sig_atomic_t* interrupt_request_;
  bool close_requested_ = false;
};

}  // namespace backends::window
