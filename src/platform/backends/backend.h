// Where the program shows its screen, sounds its tone and reads its final key. One backend is
// chosen at start-up: the window (a real window with audio and keyboard, loaded as a module only
// when a window is wanted) or headless (files and the terminal). The instrument never sees either.
#pragma once

#include "platform/graph.h"
#include "platform/ports.h"

namespace backends {

enum class TKeyResult {
  kKey,          // a key was pressed after the wait began
  kClosed,       // the user closed the window
  kInterrupted,  // Ctrl-C
};

class Backend {
 public:
  virtual ~Backend() = default;
  // The display that InitGraph opens; its OpenScreen returns nullptr when no screen can be had.
  virtual graph::Display& display() = 0;
  // Where the speaker's sound goes; nullptr for silence.
  virtual platform::AudioSink* audio() = 0;
  // Shows the screen as it is now (the window redraws; headless does nothing).
  virtual void Present() = 0;
  // Discards keys typed so far, then waits for one new key.
  virtual TKeyResult WaitForKey() = 0;
};

}  // namespace backends
