#include "backends/browser/browser_backend.h"

#include <emscripten.h>

#include <array>
#include <cstddef>

#include "backends/browser/browser_keys.h"

// The page's side of each device is in Module.page, set up by the page before the program runs.

EM_JS(int, page_open_canvas, (), { return Module.page.openCanvas() ? 1 : 0; });

EM_JS(void, page_show, (const std::uint8_t* rgba, int width, int height), {
  Module.page.show(new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4), width, height);
});

// Queues `count` samples at `rate` per second after those queued before.
EM_JS(void, page_play, (const float* samples, int count, int rate),
      { Module.page.play(new Float32Array(HEAPF32.buffer, samples, count), rate); });

EM_ASYNC_JS(void, page_wait_for_key, (), { await Module.page.nextKey(); });

// Copies the next explore key's code (KeyboardEvent.code) into `code`, at most `size` bytes with
// the terminating zero.
EM_ASYNC_JS(void, page_read_key, (char* code, int size),
            { stringToUTF8(await Module.page.nextExploreKey(), code, size); });

namespace backends::browser {
namespace {

constexpr std::size_t kRgbaBytes = 4;
// How often the browser gets control back while the program draws: once per frame at 60 Hz.
constexpr double kFrameMs = 1000.0 / 60.0;
constexpr std::uint8_t kOpaque = 0xFF;

// The sound card's 16-bit levels as Web Audio's samples, whose full scale is 1.
constexpr float kFullScale16 = 32768.0f;
constexpr platform::TSampleFormat<float> kWebAudioLevels{platform::kSigned16.Silence / kFullScale16,
                                                         platform::kSigned16.High / kFullScale16,
                                                         platform::kSigned16.Low / kFullScale16};

}  // namespace

void ToRgba(const graph::Surface& surface, std::vector<std::uint8_t>& rgba) {
  const auto pixels = surface.Pixels();
  rgba.resize(pixels.size() * kRgbaBytes);
  std::size_t at = 0;
  for (const std::uint8_t colour : pixels) {
    const graph::TRgb rgb = graph::kPalette[colour & 0x0Fu];
    rgba[at++] = rgb.r;
    rgba[at++] = rgb.g;
    rgba[at++] = rgb.b;
    rgba[at++] = kOpaque;
  }
}

graph::Surface* CanvasDisplay::OpenScreen() {
  open_ = page_open_canvas() != 0;
  return open_ ? &surface_ : nullptr;
}

void CanvasDisplay::Show() {
  if (!open_) return;
  ToRgba(surface_, rgba_);
  page_show(rgba_.data(), graph::kScreenWidth, graph::kScreenHeight);
}

void WebAudioSink::ToneOn(std::uint16_t divisor) {
  started_ = true;
  wave_.Start(divisor);
}

void WebAudioSink::Elapse(std::chrono::microseconds duration) {
  samples_.clear();
  wave_.Advance(duration, kWebAudioLevels, samples_);
  if (!started_ || samples_.empty()) return;
  page_play(samples_.data(), static_cast<int>(samples_.size()), platform::kSpeakerSampleRate);
}

void BrowserBackend::Present() {
  display_.Show();
  // The browser paints only while the program has handed it control, and once a frame is enough:
  // handing it control after every plot would spend a frame's wait on each.
  const double now = emscripten_get_now();
  if (now - last_yield_ms_ < kFrameMs) return;
  emscripten_sleep(0);
  last_yield_ms_ = emscripten_get_now();
}

devices::TKeyResult BrowserBackend::WaitForKey() {
  page_wait_for_key();
  return devices::TKeyResult::kKey;
}

devices::TKeyPress BrowserBackend::ReadKey() {
  display_.Show();
  // Longer than any code of a key that has a meaning here, so that none is cut short into one.
  std::array<char, 32> code{};
  page_read_key(code.data(), int{code.size()});
  return {devices::TKeyResult::kKey, CodeOfKey(code.data())};
}

void Sleep(std::chrono::microseconds duration) {
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(duration);
  emscripten_sleep(static_cast<unsigned>(ms.count()));
}

}  // namespace backends::browser
