/*
 * Pixels are written straight into the array in row order, with no clipping: callers of Fill keep
 * the corners on the screen.
 */
#include "graph/surface.h"

#include <algorithm>

namespace graph {

const std::array<TRgb, 16> kPalette = {{
    {0x00, 0x00, 0x00},
    {0x00, 0x00, 0xAA},
    {0x00, 0xAA, 0x00},
    {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00},
    {0xAA, 0x00, 0xAA},
    {0xAA, 0x55, 0x00},
    {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55},
    {0x55, 0x55, 0xFF},
    {0x55, 0xFF, 0x55},
    {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55},
    {0xFF, 0x55, 0xFF},
    {0xFF, 0xFF, 0x55},
    {0xFF, 0xFF, 0xFF},
}};

void Surface::Clear(std::uint8_t colour) {
  std::fill(pixels_.begin(), pixels_.end(), colour);
}

void Surface::Fill(int left, int top, int right, int bottom, std::uint8_t colour) {
  // Both edges count: left 3 to right 5 is 3 pixels.
  const auto width = static_cast<std::size_t>(right - left + 1);
  for (int y = top; y <= bottom; ++y) {
    // A row's pixels lie side by side, so one pointer serves the width; (3, 2) starts at 2 * 640 +
    // 3 = 1283.
    std::uint8_t* row = &pixels_[Offset(left, y)];
    // The plots draw columns, one pixel wide: a store each, without a fill's set-up.
    if (width == 1) {
      *row = colour;
    } else {
      std::fill(row, row + width, colour);
    }
  }
}

}  // namespace graph
