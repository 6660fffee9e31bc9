#include "backends/browser/browser_backend.h"

#include <emscripten.h>

#include <cstddef>

#include "platform/ports.h"

// The page's side of each device is in Module.page, set up by the page before the program runs.

EM_JS(int, page_open_canvas, (), { return Module.page.openCanvas() ? 1 : 0; });

EM_JS(void, page_show, (const std::uint8_t* rgba, int width, int height), {
  Module.page.show(new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4), width, height);
});

EM_JS(void, page_tone_on, (double hz, double at_seconds), { Module.page.toneOn(hz, at_seconds); });

EM_JS(void, page_tone_ends, (double at_seconds, int final),
      { Module.page.toneEnds(at_seconds, final != 0); });

EM_ASYNC_JS(void, page_wait_for_key, (), { await Module.page.nextKey(); });

namespace backends::browser {
namespace {

constexpr std::size_t kRgbaBytes = 4;
// How often the browser gets control back while the program draws: once per frame at 60 Hz.
constexpr double kFrameMs = 1000.0 / 60.0;
constexpr std::uint8_t kOpaque = 0xFF;

double Seconds(std::chrono::microseconds duration) {
  return std::chrono::duration<double>(duration).count();
}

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
  if (!sounding_) sounded_ = {};
  sounding_ = true;
  page_tone_on(platform::ToneHz(divisor), Seconds(sounded_));
}

void WebAudioSink::ToneOff() {
  if (!sounding_) return;
  sounding_ = false;
  page_tone_ends(Seconds(sounded_), 1);
}

void WebAudioSink::Elapse(std::chrono::microseconds duration) {
  if (!sounding_) return;
  sounded_ += duration;
  page_tone_ends(Seconds(sounded_), 0);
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

void Sleep(std::chrono::microseconds duration) {
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(duration);
  emscripten_sleep(static_cast<unsigned>(ms.count()));
}

}  // namespace backends::browser
