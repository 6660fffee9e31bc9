// Where the graphics library gets its screen from: a display, which a backend supplies. The
// library draws on whatever surface the display gives and never knows which backend it is.
#pragma once

#include "graph/surface.h"

namespace graph {

class Display {
 public:
  virtual ~Display() = default;
  // The screen to draw on, or nullptr when this display cannot give one.
  virtual Surface* OpenScreen() = 0;
};

// A display that is a plain in-memory surface: the headless backend and the tests use it.
class MemoryDisplay final : public Display {
 public:
  Surface* OpenScreen() override { return &surface_; }
  Surface& surface() { return surface_; }

 private:
  Surface surface_;
};

}  // namespace graph
