// The 640x480 screen of 16-colour indices that the graphics library draws on and backends show.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace graph {

inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 480;

struct TRgb {
  std::uint8_t r, g, b;
  bool operator==(const TRgb&) const = default;
};

// The standard 16-colour palette, indexed by colour number.
extern const std::array<TRgb, 16> kPalette;

class Surface {
 public:
  // Colour number at (x, y); 0 for a point off the screen.
  std::uint8_t At(int x, int y) const { return OnScreen(x, y) ? pixels_[Offset(x, y)] : 0; }
  // Sets one pixel; a point off the screen is ignored.
  void Set(int x, int y, std::uint8_t colour) {
    if (OnScreen(x, y)) pixels_[Offset(x, y)] = colour;
  }
  void Clear(std::uint8_t colour = 0);
  // Fills the rectangle from (left, top) to (right, bottom), both included, which must lie on the
  // screen with its corners in that order.
  void Fill(int left, int top, int right, int bottom, std::uint8_t colour);
  // Row-major, kScreenWidth pixels per row.
  std::span<const std::uint8_t> Pixels() const { return pixels_; }

  bool operator==(const Surface&) const = default;

 private:
  static bool OnScreen(int x, int y) {
    return x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight;
  }
  static std::size_t Offset(int x, int y) {
    return static_cast<std::size_t>(y) * kScreenWidth + static_cast<std::size_t>(x);
  }

  std::array<std::uint8_t, kScreenWidth * kScreenHeight> pixels_{};
};

}  // namespace graph
