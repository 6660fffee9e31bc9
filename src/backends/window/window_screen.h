// The window that shows the 640x480 screen, scaled by a whole number with hard pixel edges.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <span>
#include <vector>

#include "graph/graph.h"
#include "graph/surface.h"

namespace backends::window {

inline constexpr int kMaxAutoScale = 3;

// `requested` if it is positive; otherwise the largest scale up to kMaxAutoScale at which the
// screen fits in `usable_width` x `usable_height` pixels, and 1 if none does.
int ChooseScale(int requested, int usable_width, int usable_height);

// Colour numbers to 32-bit ARGB pixels through the standard palette. `argb` holds one pixel per
// pixel of the surface.
void ToArgb(const graph::Surface& surface, std::span<std::uint32_t> argb);

// The display of the window backend. OpenScreen starts the window system and opens the window;
// without a window system (no X display) it gives no screen.
class WindowScreen final : public devices::Display {
 public:
  // `scale`: 0 for the automatic choice.
  explicit WindowScreen(int scale) : requested_scale_(scale) {}
  ~WindowScreen() override;
  WindowScreen(const WindowScreen&) = delete;
  WindowScreen& operator=(const WindowScreen&) = delete;

  graph::Surface* OpenScreen() override;
  bool IsOpen() const { return texture_ != nullptr; }
  // Shows the surface as it is now; nothing while the window is not open.
  void Show();

 private:
  bool OpenWindow();
  void CloseWindow();
  int Scale() const;

  int requested_scale_;
  graph::Surface surface_;
  std::vector<std::uint32_t> argb_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
};

}  // namespace backends::window
