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
};

TKeyMeaning MeaningOf(const SDL_KeyboardEvent& key);

// The key's identity for the explore mode: letters and digits by their place on the keyboard, so
// that they work under any layout, and Space, Esc, the arrows and F1; kNoKey for others.
devices::TKeyCode CodeOf(const SDL_Keysym& key);

// Owns the window system for the backend's lifetime; shuts it down last.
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

  devices::Display& display() override { return screen_; }
  devices::AudioSink* audio() override { return audio_.get(); }
  void Present() override;
  devices::TKeyResult WaitForKey() override;
  // Keys typed ahead are kept; the window is shown while it waits.
  devices::TKeyPress ReadKey() override;

 private:
  bool Interrupted() const { return interrupt_request_ != nullptr && *interrupt_request_ != 0; }
  // Takes every pending event off the queue: keys typed so far are dropped, a close request is
  // remembered for the wait.
  void DiscardPending();

  SdlSession session_;
  WindowScreen screen_;
  std::unique_ptr<SpeakerAudio> audio_;
  const volatile std::sig_atomic_t* interrupt_request_;
  bool close_requested_ = false;
};

}  // namespace backends::window
