// The window that shows the 640x480 screen: drawn by the program itself into the window's own
// pixels, at the largest whole-number scale that fits the window, centred on black, with hard
// pixel edges. The window can be resized and put to full screen.
#pragma once

#include <SDL.h>

#include "backends/window/window_abi.h"
#include "devices/devices.h"
#include "graph/surface.h"

namespace backends::window {

inline constexpr int kMaxAutoScale = 3;

// The window's size at its opening, and whether that fits the desktop.
struct TWindowPlan {
  int Width;
  int Height;
  bool Fits;
};

// `requested` if it is positive, whether or not it fits. Otherwise the largest scale up to
// kMaxAutoScale at which the screen fits in `usable_width` x `usable_height` pixels, or 1 if none
// does; the window then never exceeds the desktop. An unknown desktop (0 x 0) fits anything.
TWindowPlan PlanWindow(int requested, int usable_width, int usable_height);

// Where the screen goes in a drawing area: the largest whole-number scale at which it fits, and
// at least 1, with its top left corner placed to centre it (negative when even scale 1 does not
// fit, so that the middle of the screen shows).
struct TPlacement {
  int Scale;
  int Left;
  int Top;
};
TPlacement PlaceScreen(int width, int height);

// The whole screen, in screen pixels.
inline constexpr SDL_Rect kWholeScreen{0, 0, graph::kScreenWidth, graph::kScreenHeight};

// The smallest part of the screen outside which `now` and `before` are equal, in screen pixels;
// empty (0 x 0) when they are equal.
SDL_Rect ChangedArea(const graph::Surface& now, const graph::Surface& before);

// Whether DrawScaled can write pixels of this format's size.
bool CanDraw(const SDL_PixelFormat& format);

// Draws the part `area` of `surface` on `target` at `placement`, each colour number through the
// standard palette; whatever falls outside `target` is cut off. Returns the part of `target`
// drawn on. `target` must be CanDraw's, and locked if it needs locking.
SDL_Rect DrawScaled(const graph::Surface& surface, const SDL_Rect& area,
                    const TPlacement& placement, SDL_Surface& target);

// The display of the window backend. OpenScreen starts the window system and opens the window;
// without a window system (no X display) it gives no screen.
class WindowScreen final : public graph::Display {
 public:
  // Takes the scale, the window system, the warning, the lost display and the end for short
  // memory from `options`.
  explicit WindowScreen(const TWindowOptions& options) : options_(options) {}
  ~WindowScreen() override;
  WindowScreen(const WindowScreen&) = delete;
  WindowScreen& operator=(const WindowScreen&) = delete;

  graph::Surface* OpenScreen() override;
  bool IsOpen() const { return window_ != nullptr; }
  // Shows the surface as it is now, at the window's present size: only what changed since it was
  // last shown. Nothing while the window is not open.
  void Show() { Draw(false); }
  // Draws the whole window anew, black around the screen: after it was resized or uncovered.
  void Redraw() { Draw(true); }
  // Full screen on the desktop, or back to the window it was.
  void ToggleFullScreen();
  // Returns once the window system has taken every request sent so far and sent every event it
  // has for the window, keys typed so far included.
  void AwaitWindowSystem();
  // Whether `event` tells that another client destroyed the window.
  bool DestroyedBy(const SDL_Event& event) const;

 private:
  void Draw(bool whole);
  // Ends the program through the options when the window system failed for lack of memory.
  void EndIfOutOfMemory() const;
  bool OpenWindow();
  void CloseWindow();

  TWindowOptions options_;
  graph::Surface surface_;
  graph::Surface shown_;  // what the window shows, as far as Draw knows
  SDL_Window* window_ = nullptr;
  int windowed_width_ = 0;  // the window's size before it went to full screen
  int windowed_height_ = 0;
};

}  // namespace backends::window
