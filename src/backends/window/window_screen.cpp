#include "backends/window/window_screen.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "backends/window/window_x11.h"
#include "graph/graph.h"

namespace backends::window {

namespace {

using graph::kScreenHeight;
using graph::kScreenWidth;

constexpr char kTitle[] = "measdemo";

// The video drivers that put a window in front of a user and read a keyboard. SDL falls back to
// drivers that show nothing (offscreen, dummy) when none of these starts; on those the final wait
// could never end, so they count as no display at all.
bool ShowsAWindow(const char* driver) {
  constexpr std::array<std::string_view, 2> kWindowDrivers = {kX11Driver, kWaylandDriver};
  return driver != nullptr && std::ranges::find(kWindowDrivers, driver) != kWindowDrivers.end();
}

bool OnX11() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver != nullptr && std::string_view(driver) == kX11Driver;
}

template <typename Pixel>
std::array<Pixel, graph::kPalette.size()> MappedPalette(const SDL_PixelFormat& format) {
  std::array<Pixel, graph::kPalette.size()> pixels{};
  std::ranges::transform(graph::kPalette, pixels.begin(), [&format](const graph::TRgb& rgb) {
    return static_cast<Pixel>(SDL_MapRGB(&format, rgb.r, rgb.g, rgb.b));
  });
  return pixels;
}

// The part of the target that `area` of the screen covers at `placement`, cut to the target.
SDL_Rect Covered(const SDL_Rect& area, const TPlacement& placement, const SDL_Surface& target) {
  const int left = std::max(0, placement.Left + area.x * placement.Scale);
  const int top = std::max(0, placement.Top + area.y * placement.Scale);
  const int right = std::min(target.w, placement.Left + (area.x + area.w) * placement.Scale);
  const int bottom = std::min(target.h, placement.Top + (area.y + area.h) * placement.Scale);
  if (left >= right || top >= bottom) return {};
  return {left, top, right - left, bottom - top};
}

// The columns `area` of one screen row, scaled, into the columns `covered` of a target row.
template <typename Pixel>
void DrawRow(const std::uint8_t* source, const std::array<Pixel, graph::kPalette.size()>& palette,
             const SDL_Rect& area, const TPlacement& placement, const SDL_Rect& covered,
             std::uint8_t* row) {
  int x = placement.Left + area.x * placement.Scale;
  for (int source_x = area.x; source_x < area.x + area.w; ++source_x) {
    const Pixel pixel = palette[source[source_x] & 0x0Fu];
    for (int copy = 0; copy < placement.Scale; ++copy, ++x) {
      if (x < covered.x || x >= covered.x + covered.w) continue;
      std::memcpy(row + static_cast<std::ptrdiff_t>(x) * static_cast<std::ptrdiff_t>(sizeof pixel),
                  &pixel, sizeof pixel);
    }
  }
}

// Each screen row is drawn once, into the first of its rows in the target, and copied into the
// others.
template <typename Pixel>
void DrawRows(const graph::Surface& surface, const SDL_Rect& area, const TPlacement& placement,
              const SDL_Rect& covered, SDL_Surface& target) {
  const auto palette = MappedPalette<Pixel>(*target.format);
  const auto offset =
      static_cast<std::ptrdiff_t>(covered.x) * static_cast<std::ptrdiff_t>(sizeof(Pixel));
  const auto span = static_cast<std::size_t>(covered.w) * sizeof(Pixel);
  auto* pixels = static_cast<std::uint8_t*>(target.pixels);
  const std::uint8_t* drawn = nullptr;
  for (int y = covered.y; y < covered.y + covered.h; ++y) {
    std::uint8_t* row = pixels + static_cast<std::ptrdiff_t>(y) * target.pitch;
    if (drawn != nullptr && (y - placement.Top) % placement.Scale != 0) {
      std::memcpy(row + offset, drawn + offset, span);
      continue;
    }
    const auto source_y = static_cast<std::size_t>((y - placement.Top) / placement.Scale);
    DrawRow(&surface.Pixels()[source_y * kScreenWidth], palette, area, placement, covered, row);
    drawn = row;
  }
}

// Paints the target black around `inside`.
void PaintAround(const SDL_Rect& inside, SDL_Surface& target) {
  const Uint32 black = SDL_MapRGB(target.format, 0, 0, 0);
  const int below = inside.y + inside.h;
  const int right = inside.x + inside.w;
  const std::array<SDL_Rect, 4> borders = {{
      {0, 0, target.w, inside.y},
      {0, below, target.w, target.h - below},
      {0, inside.y, inside.x, inside.h},
      {right, inside.y, target.w - right, inside.h},
  }};
  for (const SDL_Rect& border : borders) {
    if (border.w > 0 && border.h > 0) SDL_FillRect(&target, &border, black);
  }
}

bool RowsEqual(const graph::Surface& now, const graph::Surface& before, int y) {
  const auto at = static_cast<std::ptrdiff_t>(y) * kScreenWidth;
  return std::equal(now.Pixels().begin() + at, now.Pixels().begin() + at + kScreenWidth,
                    before.Pixels().begin() + at);
}

}  // namespace

TWindowPlan PlanWindow(int requested, int usable_width, int usable_height) {
  const bool known = usable_width > 0 && usable_height > 0;
  const auto fits = [&](int scale) {
    return !known ||
           (kScreenWidth * scale <= usable_width && kScreenHeight * scale <= usable_height);
  };
  if (requested > 0) {
    return {kScreenWidth * requested, kScreenHeight * requested, fits(requested)};
  }
  int scale = kMaxAutoScale;
  while (scale > 1 && !fits(scale)) --scale;
  if (fits(scale)) return {kScreenWidth * scale, kScreenHeight * scale, true};
  return {std::min(kScreenWidth, usable_width), std::min(kScreenHeight, usable_height), true};
}

TPlacement PlaceScreen(int width, int height) {
  const int scale = std::max(1, std::min(width / kScreenWidth, height / kScreenHeight));
  return {scale, (width - kScreenWidth * scale) / 2, (height - kScreenHeight * scale) / 2};
}

SDL_Rect ChangedArea(const graph::Surface& now, const graph::Surface& before) {
  int top = 0;
  while (top < kScreenHeight && RowsEqual(now, before, top)) ++top;
  if (top == kScreenHeight) return {};
  int bottom = kScreenHeight;
  while (RowsEqual(now, before, bottom - 1)) --bottom;
  int left = kScreenWidth;
  int right = 0;
  for (int y = top; y < bottom; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      if (now.At(x, y) == before.At(x, y)) continue;
      left = std::min(left, x);
      right = std::max(right, x + 1);
    }
  }
  return {left, top, right - left, bottom - top};
}

bool CanDraw(const SDL_PixelFormat& format) {
  return format.BytesPerPixel == 1 || format.BytesPerPixel == 2 || format.BytesPerPixel == 4;
}

SDL_Rect DrawScaled(const graph::Surface& surface, const SDL_Rect& area,
                    const TPlacement& placement, SDL_Surface& target) {
  const SDL_Rect covered = Covered(area, placement, target);
  if (covered.w == 0) return covered;
  switch (target.format->BytesPerPixel) {
    case 1:
      DrawRows<std::uint8_t>(surface, area, placement, covered, target);
      break;
    case 2:
      DrawRows<std::uint16_t>(surface, area, placement, covered, target);
      break;
    case 4:
      DrawRows<std::uint32_t>(surface, area, placement, covered, target);
      break;
    default:
      break;
  }
  return covered;
}

WindowScreen::~WindowScreen() {
  if (!IsOpen()) return;
  CloseWindow();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

graph::Surface* WindowScreen::OpenScreen() {
  if (IsOpen()) return &surface_;
  if (options_.VideoDriver != nullptr) SDL_SetHint(SDL_HINT_VIDEODRIVER, options_.VideoDriver);
  // The window reads keys, never text, so it needs no table of compose sequences; X would
  // otherwise parse the locale's whole table at start-up, which takes longer than all the
  // drawing. Nothing else runs yet that could read the environment meanwhile.
  setenv("XCOMPOSEFILE", "/dev/null", 1);
  WatchX11(options_.DisplayLost);
  SDL_ClearError();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    EndIfOutOfMemory();
    return nullptr;
  }
  if (!ShowsAWindow(SDL_GetCurrentVideoDriver()) || !OpenWindow()) {
    EndIfOutOfMemory();
    CloseWindow();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  // X tells of a window destroyed by another client only through its own events.
  if (OnX11()) SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  surface_.Clear();
  Redraw();
  return &surface_;
}

void WindowScreen::Draw(bool whole) {
  if (!IsOpen()) return;
  SDL_Surface* target = SDL_GetWindowSurface(window_);
  if (target == nullptr || !CanDraw(*target->format)) return;
  const SDL_Rect area = whole ? kWholeScreen : ChangedArea(surface_, shown_);
  if (area.w == 0) return;
  const bool lock = SDL_MUSTLOCK(target);
  if (lock && SDL_LockSurface(target) != 0) return;
  const TPlacement placement = PlaceScreen(target->w, target->h);
  if (whole) PaintAround(Covered(kWholeScreen, placement, *target), *target);
  const SDL_Rect drawn = DrawScaled(surface_, area, placement, *target);
  if (lock) SDL_UnlockSurface(target);
  shown_ = surface_;
  if (whole) {
    SDL_UpdateWindowSurface(window_);
  } else if (drawn.w > 0) {
    SDL_UpdateWindowSurfaceRects(window_, &drawn, 1);
  }
}

void WindowScreen::ToggleFullScreen() {
  if (!IsOpen()) return;
  if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) == 0) {
    SDL_GetWindowSize(window_, &windowed_width_, &windowed_height_);
    SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
  } else {
    SDL_SetWindowFullscreen(window_, 0);
    // Without a window manager X gives the window its old size back, but the window system
    // library does not hear of it; asking for that size again tells it.
    SDL_SetWindowSize(window_, windowed_width_, windowed_height_);
  }
  Redraw();
}

bool WindowScreen::DestroyedBy(const SDL_Event& event) const {
  return IsOpen() && OnX11() && window::DestroyedBy(event, window_);
}

void WindowScreen::AwaitWindowSystem() {
  if (IsOpen() && OnX11()) AwaitX11(window_);
  SDL_PumpEvents();
}

// The window system library's words for an allocation of its own that failed (SDL_OutOfMemory).
void WindowScreen::EndIfOutOfMemory() const {
  if (options_.OutOfMemory != nullptr && std::string_view(SDL_GetError()) == "Out of memory") {
    options_.OutOfMemory();
  }
}

// On X the program's own pixels go to the server directly, which is fast and loads no graphics
// driver; other window systems take them through their accelerated path.
bool WindowScreen::OpenWindow() {
  if (OnX11()) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_Rect usable{};  // stays empty, an unknown desktop, when it cannot be asked
  SDL_GetDisplayUsableBounds(0, &usable);
  const TWindowPlan plan = PlanWindow(options_.Scale, usable.w, usable.h);
  if (!plan.Fits && options_.Warn != nullptr) {
    const std::string line = "--scale " + std::to_string(options_.Scale) + " makes a window of " +
                             std::to_string(plan.Width) + "x" + std::to_string(plan.Height) +
                             ", larger than the desktop's " + std::to_string(usable.w) + "x" +
                             std::to_string(usable.h);
    options_.Warn(line.c_str());
  }
  window_ = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, plan.Width,
                             plan.Height, SDL_WINDOW_RESIZABLE);
  if (window_ == nullptr) return false;
  SDL_SetWindowMinimumSize(window_, std::min(kScreenWidth, plan.Width),
                           std::min(kScreenHeight, plan.Height));
  const SDL_Surface* target = SDL_GetWindowSurface(window_);
  return target != nullptr && CanDraw(*target->format);
}

void WindowScreen::CloseWindow() {
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  window_ = nullptr;
}

}  // namespace backends::window
