#include "backends/browser/browser_backend.h"

#include <emscripten.h>

#include <array>
#include <cstddef>
#include <cstring>

#include "backends/browser/browser_keys.h"

// The page's side of each device is in Module.page, set up by the page before the program runs.

EM_JS(int, page_open_canvas, (), { return Module.page.openCanvas() ? 1 : 0; });

// Puts rows `first` to `last` of the image data at `rgba` into the canvas.
EM_JS(void, page_show, (const std::uint8_t* rgba, int width, int height, int first, int last),
      { Module.page.show(HEAPU8.buffer, rgba, width, height, first, last - first + 1); });

// Queues `count` samples at `rate` per second after those queued before.
EM_JS(void, page_play, (const float* samples, int count, int rate),
      { Module.page.play(new Float32Array(HEAPF32.buffer, samples, count), rate); });

EM_ASYNC_JS(void, page_wait_for_key, (), { await Module.page.nextKey(); });

EM_ASYNC_JS(void, page_after_paint, (), { await Module.page.afterPaint(); });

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

using TRgbaPixel = std::array<std::uint8_t, kRgbaBytes>;

// The palette's colours as RGBA pixels.
const std::array<TRgbaPixel, 16> kRgbaPalette = [] {
  std::array<TRgbaPixel, 16> pixels{};
  for (std::size_t colour = 0; colour < pixels.size(); ++colour) {
    const graph::TRgb rgb = graph::kPalette[colour];
    pixels[colour] = {rgb.r, rgb.g, rgb.b, kOpaque};
  }
  return pixels;
}();

// Whether two rows of colour numbers differ: compared eight bytes at a time.
bool RowsDiffer(const std::uint8_t* a, const std::uint8_t* b) {
  static_assert(graph::kScreenWidth % sizeof(std::uint64_t) == 0);
  for (std::size_t at = 0; at < graph::kScreenWidth; at += sizeof(std::uint64_t)) {
    std::uint64_t left = 0, right = 0;
    std::memcpy(&left, a + at, sizeof left);
    std::memcpy(&right, b + at, sizeof right);
    if (left != right) return true;
  }
  return false;
}

void ConvertRow(const std::uint8_t* colours, std::uint8_t* rgba) {
  for (std::size_t x = 0; x < graph::kScreenWidth; ++x) {
    std::memcpy(rgba + x * kRgbaBytes, kRgbaPalette[colours[x] & 0x0Fu].data(), kRgbaBytes);
  }
}

}  // namespace

RgbaScreen::RgbaScreen()
    : rgba_(
          new std::uint8_t[std::size_t{graph::kScreenWidth} * graph::kScreenHeight * kRgbaBytes]) {}

RgbaScreen::TRows RgbaScreen::Convert(const graph::Surface& screen) {
  const std::uint8_t* colours = screen.Pixels().data();
  const std::uint8_t* before = converted_.Pixels().data();
  TRows rows;
  for (int y = 0; y < graph::kScreenHeight; ++y) {
    const std::size_t row = static_cast<std::size_t>(y) * graph::kScreenWidth;
    if (any_ && !RowsDiffer(colours + row, before + row)) continue;
    ConvertRow(colours + row, rgba_.get() + row * kRgbaBytes);
    if (rows.empty()) rows.first = y;
    rows.last = y;
  }
  converted_ = screen;
  any_ = true;
  return rows;
}

graph::Surface* CanvasDisplay::OpenScreen() {
  open_ = page_open_canvas() != 0;
  return open_ ? &surface_ : nullptr;
}

void CanvasDisplay::Show() {
  if (!open_) return;
  const RgbaScreen::TRows rows = rgba_.Convert(surface_);
  if (rows.empty()) return;
  page_show(rgba_.data(), graph::kScreenWidth, graph::kScreenHeight, rows.first, rows.last);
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
  LetBrowserRun();
}

void BrowserBackend::LetBrowserRun() {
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
  if (after_paint_) {
    page_after_paint();
    std::exchange(after_paint_, {})();
  }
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
