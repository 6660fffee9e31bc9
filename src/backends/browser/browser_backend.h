// The backend of the page: the screen on the page's canvas, the speaker through Web Audio, the
// final key from the keyboard or a click, and the explore mode's keys from the keyboard. Every wait
// hands control back to the browser (the program is built with Asyncify), so the page stays
// responsive while the program waits and the drawing appears step by step, as in the window.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "devices/devices.h"
#include "graph/surface.h"
#include "platform/square_wave.h"

namespace backends::browser {

// The rows of a screen as a canvas's image data: RGBA bytes (alpha opaque) through the standard
// palette, four bytes per pixel. Converts only the rows that differ from the screen converted
// last, and tells which rows those are.
class RgbaScreen {
 public:
  RgbaScreen();
  // The rows from `first` to `last` (included) hold every row that changed; empty when none did.
  struct TRows {
    int first = 0, last = -1;
    bool empty() const { return last < first; }
  };
  TRows Convert(const graph::Surface& screen);
  const std::uint8_t* data() const { return rgba_.get(); }

 private:
  graph::Surface converted_;
  bool any_ = false;  // whether a screen has been converted yet
  // Left as allocated, unwritten until the first screen is converted whole.
  std::unique_ptr<std::uint8_t[]> rgba_;
};

// The page's canvas: the screen is drawn in memory and copied into the canvas's 640x480 backing
// store, the rows that changed since the last copy only. Without a 2D canvas context there is no
// screen.
class CanvasDisplay final : public graph::Display {
 public:
  graph::Surface* OpenScreen() override;
  // Copies the screen to the canvas; nothing before the screen is open.
  void Show();

 private:
  bool open_ = false;
  graph::Surface surface_;
  RgbaScreen rgba_;
};

// The speaker through Web Audio: the speaker's wave model (platform/square_wave.h) sampled for
// exactly the time that the wait service reports and queued on the audio clock without gaps, so
// that the page plays the samples of a recording and their length does not depend on how the page
// is scheduled. Where the browser keeps audio blocked (no user gesture yet) or has none, it stays
// silent.
class WebAudioSink final : public devices::AudioSink {
 public:
  void ToneOn(std::uint16_t divisor) override;
  void ToneOff() override { wave_.Stop(); }
  // Time before the first tone has nothing to play; from the tone on, silence is queued too.
  void Elapse(std::chrono::microseconds duration) override;

 private:
  bool started_ = false;  // the speaker has sounded
  platform::SquareWave wave_{platform::kSpeakerSampleRate};
  std::vector<float> samples_;
};

class BrowserBackend final : public devices::Backend {
 public:
  graph::Display& display() override { return display_; }
  devices::AudioSink* audio() override { return &audio_; }
  // Copies the screen to the canvas; lets the browser show it if it has not had a frame since.
  void Present() override;
  // Marks the page as waiting, then waits for a key (not a modifier alone, not a repeat) or a
  // click that comes after the wait began.
  devices::TKeyResult WaitForKey() override;
  // Shows the screen, runs the task given to AfterPaint once the browser has painted it, marks
  // the page as exploring and gives the next key typed without Ctrl, Alt or Meta (not a modifier
  // alone, not a repeat), keys typed since the last wait included. A click is not a key here.
  // The page has no way to close or interrupt the program.
  devices::TKeyPress ReadKey() override;

  // Lets the browser run (paint, hear the page's events) if it has not had control for a frame;
  // shows nothing new. For long stretches of work between screens.
  void LetBrowserRun();

  // Work that the screen need not wait for: run by the next ReadKey once the screen is painted,
  // before the key is read. It replaces a task given before and not run yet; an empty one drops
  // it.
  void AfterPaint(std::function<void()> task) { after_paint_ = std::move(task); }

 private:
  CanvasDisplay display_;
  WebAudioSink audio_;
  double last_yield_ms_ = 0.0;  // on the page's clock (performance.now)
  std::function<void()> after_paint_;
};

// Lets the browser run for `duration` (rounded up to whole milliseconds) while the program waits;
// fits bios::SetSleeper.
void Sleep(std::chrono::microseconds duration);

}  // namespace backends::browser
