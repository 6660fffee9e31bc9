#include "backends/window/window_screen.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace backends::window {

namespace {

constexpr char kTitle[] = "measdemo";
constexpr int kPixelBytes = 4;

// The video drivers that put a window in front of a user and read a keyboard. SDL falls back to
// drivers that show nothing (offscreen, dummy) when none of these starts; on those the final wait
// could never end, so they count as no display at all.
bool ShowsAWindow(const char* driver) {
  constexpr std::array<std::string_view, 3> kWindowDrivers = {"x11", "wayland", "KMSDRM"};
  return driver != nullptr && std::ranges::find(kWindowDrivers, driver) != kWindowDrivers.end();
}

std::uint32_t Argb(const graph::TRgb& rgb) {
  return 0xFF000000u | static_cast<std::uint32_t>(rgb.r) << 16 |
         static_cast<std::uint32_t>(rgb.g) << 8 | rgb.b;
}

}  // namespace

int ChooseScale(int requested, int usable_width, int usable_height) {
  if (requested > 0) return requested;
  for (int scale = kMaxAutoScale; scale > 1; --scale) {
    if (graph::kScreenWidth * scale <= usable_width &&
        graph::kScreenHeight * scale <= usable_height) {
      return scale;
    }
  }
  return 1;
}

void ToArgb(const graph::Surface& surface, std::span<std::uint32_t> argb) {
  std::array<std::uint32_t, graph::kPalette.size()> colours{};
  std::ranges::transform(graph::kPalette, colours.begin(), Argb);
  std::ranges::transform(surface.Pixels(), argb.begin(),
                         [&colours](std::uint8_t colour) { return colours[colour & 0x0Fu]; });
}

WindowScreen::~WindowScreen() {
  if (!IsOpen()) return;
  CloseWindow();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

graph::Surface* WindowScreen::OpenScreen() {
  if (IsOpen()) return &surface_;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return nullptr;
  if (!ShowsAWindow(SDL_GetCurrentVideoDriver()) || !OpenWindow()) {
    CloseWindow();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  surface_.Clear();
  Show();
  return &surface_;
}

void WindowScreen::Show() {
  if (!IsOpen()) return;
  ToArgb(surface_, argb_);
  SDL_UpdateTexture(texture_, nullptr, argb_.data(), graph::kScreenWidth * kPixelBytes);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
  SDL_RenderPresent(renderer_);
}

bool WindowScreen::OpenWindow() {
  const int scale = Scale();
  // Hidden until the renderer is set up: a renderer may need to create the window anew.
  window_ = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             graph::kScreenWidth * scale, graph::kScreenHeight * scale,
                             SDL_WINDOW_HIDDEN);
  if (window_ == nullptr) return false;
  renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (renderer_ == nullptr) return false;
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  SDL_RenderSetLogicalSize(renderer_, graph::kScreenWidth, graph::kScreenHeight);
  SDL_RenderSetIntegerScale(renderer_, SDL_TRUE);
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                               graph::kScreenWidth, graph::kScreenHeight);
  if (texture_ == nullptr) return false;
  argb_.resize(surface_.Pixels().size());
  SDL_ShowWindow(window_);
  return true;
}

int WindowScreen::Scale() const {
  SDL_Rect usable{};  // stays empty, giving scale 1, when the desktop cannot be asked
  if (requested_scale_ <= 0) SDL_GetDisplayUsableBounds(0, &usable);
  return ChooseScale(requested_scale_, usable.w, usable.h);
}

void WindowScreen::CloseWindow() {
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
}

}  // namespace backends::window
