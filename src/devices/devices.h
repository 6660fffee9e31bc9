// The devices a backend supplies, and all that the layers below know of them: a display that gives
// the screen to draw on (the graphics library's own interface), an audio sink that hears the
// speaker, and a key wait. One backend is
// chosen at start-up: headless (files and the terminal), the window (a real window with audio
// and keyboard, loaded as a module only when a window is wanted) or, in the page, the browser
// (a canvas, Web Audio and the page's keys). The instrument sees none of them.
#pragma once

#include <chrono>
#include <cstdint>

#include "graph/display.h"

namespace devices {

// Receives what the speaker does: a real audio device, a WAV file, nothing.
class AudioSink {
 public:
  virtual ~AudioSink() = default;
  // The speaker starts sounding (or changes pitch) at the timer's clock / divisor.
  virtual void ToneOn(std::uint16_t divisor) = 0;
  virtual void ToneOff() = 0;
  // Time passes in the wait service, with the speaker as last reported.
  virtual void Elapse(std::chrono::microseconds duration) = 0;
};

enum class TKeyResult {
  kKey,          // a key was pressed after the wait began
  kClosed,       // the window was closed, or the terminal has no more keys
  kInterrupted,  // Ctrl-C
};

// Which key was pressed, the same from every backend: a letter or a digit as its upper-case
// ASCII code, Space as ' ', Esc as 27, and the named keys below; kNoKey for any other.
using TKeyCode = std::uint16_t;
inline constexpr TKeyCode kNoKey = 0;
inline constexpr TKeyCode kKeyEscape = 27;
inline constexpr TKeyCode kKeySpace = ' ';
inline constexpr TKeyCode kKeyLeft = 0x100;
inline constexpr TKeyCode kKeyRight = 0x101;
inline constexpr TKeyCode kKeyUp = 0x102;
inline constexpr TKeyCode kKeyDown = 0x103;
inline constexpr TKeyCode kKeyF1 = 0x104;

struct TKeyPress {
  TKeyResult Result;
  TKeyCode Code;  // with kKey: the key; otherwise kNoKey
};

// The keyboard: the final wait for a key, and keys one by one for the explore mode.
class KeyWait {
 public:
  virtual ~KeyWait() = default;
  // Discards keys typed so far, then waits for one new key.
  virtual TKeyResult WaitForKey() = 0;
  // Waits for the next key, keys typed earlier included, and tells which it was.
  virtual TKeyPress ReadKey() = 0;
};

// One backend: its display, its audio sink, its key wait, and a way to show the screen.
class Backend : public KeyWait {
 public:
  // The display that InitGraph opens; its OpenScreen returns nullptr when no screen can be had.
  virtual graph::Display& display() = 0;
  // Where the speaker's sound goes; nullptr for silence.
  virtual AudioSink* audio() = 0;
  // Shows the screen as it is now (the window redraws; headless does nothing).
  virtual void Present() = 0;
};

}  // namespace devices
