/*
 * Holds the sixteen palette colours and the bounds-checked access to a surface's pixels, which lie
 * row by row, one byte each.
 */
#include "platform/surface.h"

#include <algorithm>

namespace platform {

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

namespace {

bool OnScreen(int x, int y) {
  return x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight;
}

// With rows of 640 pixels, (3, 2) is at 2 * 640 + 3 = 1283. Callers check OnScreen first, because
// a negative coordinate would become a huge index.
std::size_t Offset(int x, int y) {
  return static_cast<std::size_t>(y) * kScreenWidth + static_cast<std::size_t>(x);
}

}  // namespace

// A point off the screen reads as 0, the same as a black pixel.
std::uint8_t Surface::At(int x, int y) const {
  return OnScreen(x, y) ? pixels_[Offset(x, y)] : std::uint8_t{0};
}

void Surface::Set(int x, int y, std::uint8_t colour) {
  if (OnScreen(x, y)) pixels_[Offset(x, y)] = colour;
}

void Surface::Clear(std::uint8_t colour) {
  std::ranges::fill(pixels_, colour);
}

}  // namespace platform
