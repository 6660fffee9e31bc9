/*
 * Checks the drawing calls by the pixels they leave on a screen held in memory. Drawing goes
 * through global state (display, colour, fill style, current position), so the tests set what they
 * need and then turn the surface into a set of non-black pixels to compare with an expected set.
 * Graphics must be open for a call to draw; the fixture's tests rely on that, and some close it on
 * purpose. Lines get the closest look: direction, rounding, clipping and the extremes of int.
 */
#include "graph/graph.h"

#include "helpers/memory_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <set>
#include <utility>

namespace {

using Pixel = std::pair<int, int>;
using PixelSet = std::set<Pixel>;

// Every pixel of the surface that is not colour 0.
PixelSet Lit(const graph::Surface& surface) {
  // A pixel drawn in colour 0 cannot be told from an untouched one, so tests that use this have to
  // draw in another colour.
  PixelSet lit;
  for (int y = 0; y < graph::kScreenHeight; ++y) {
    for (int x = 0; x < graph::kScreenWidth; ++x) {
      if (surface.At(x, y) != 0) lit.insert({x, y});
    }
  }
  return lit;
}

// Both corners belong to the block, so Block(7, 7, 7, 7) is one pixel; a right edge before the
// left one gives an empty set.
PixelSet Block(int left, int top, int right, int bottom) {
  PixelSet block;
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) block.insert({x, y});
  }
  return block;
}

class NoScreenDisplay final : public graph::Display {
 public:
  // A display that is present but cannot supply a screen, unlike having no display at all.
  graph::Surface* OpenScreen() override { return nullptr; }
};

class GraphTest : public MemoryScreenTest {
 protected:
  const graph::Surface& surface() { return screen(); }
  // The screen is cleared first, so the result holds this line alone. It is drawn in the current
  // colour and leaves the current position at (x1, y1).
  PixelSet LineFrom(int x0, int y0, int x1, int y1) {
    screen().Clear();
    graph::MoveTo(x0, y0);
    graph::LineTo(x1, y1);
    return Lit(surface());
  }
};

TEST(PaletteTest, IsTheStandardSixteenColours) {
  const std::uint32_t expected[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                      0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                      0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  for (std::size_t i = 0; i < 16; ++i) {
    SCOPED_TRACE(i);
    const graph::TRgb& c = graph::kPalette[i];
    // Packs the three parts as 0xRRGGBB. Entry 6 is the exception in the pattern: brown, with its
    // green halved to 0x55.
    EXPECT_EQ((std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b, expected[i]);
  }
}

TEST(InitGraphTest, FailsWithoutAScreenAndChangesNothing) {
  graph::MemoryDisplay earlier;
  earlier.surface().Set(5, 5, 9);
  graph::SetDisplay(&earlier);
  std::int16_t driver = graph::VGA;
  std::int16_t mode = graph::VGAHi;
  graph::InitGraph(driver, mode, "");
  ASSERT_EQ(graph::GraphResult(), graph::grOk);
  // A colour other than the default, so that the line at the end can show whether a failed
  // InitGraph reset the drawing state.
  graph::SetColor(graph::Yellow);

  NoScreenDisplay none;
  struct Case {
    const char* name;
    graph::Display* display;
    std::int16_t driver, mode, result;
  };
  const Case cases[] = {
      {"no display", nullptr, graph::VGA, graph::VGAHi, graph::grNotDetected},
      {"display without screen", &none, graph::VGA, graph::VGAHi, graph::grNotDetected},
      {"other driver", &earlier, 3, graph::VGAHi, graph::grInvalidDriver},
      {"other mode", &earlier, graph::VGA, 1, graph::grInvalidMode},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    graph::SetDisplay(c.display);
    // InitGraph takes variables it may write to, while the cases are const, so it gets copies.
    std::int16_t d = c.driver;
    std::int16_t m = c.mode;
    graph::InitGraph(d, m, "");
    EXPECT_EQ(graph::GraphResult(), c.result);
    EXPECT_NE(graph::GraphResult(), graph::grOk);
    EXPECT_TRUE(graph::GraphActive());
    // After each failure the first screen must still be the active one, even though SetDisplay has
    // already named another display.
    EXPECT_EQ(&graph::Screen(), &earlier.surface());
  }
  // The earlier screen and drawing state survive: a line still comes out in yellow.
  graph::LineTo(0, 0);
  EXPECT_EQ(earlier.surface().At(0, 0), graph::Yellow);
  graph::CloseGraph();
  EXPECT_FALSE(graph::GraphActive());
  // The displays are locals of this test; without this the library would keep a pointer to one
  // that no longer exists.
  graph::SetDisplay(nullptr);
}

TEST(InitGraphTest, RegistersOnlyTheLinkedInDriver) {
  EXPECT_EQ(graph::RegisterDriver(graph::EgaVgaDriver), graph::VGA);
  const unsigned char other[] = "driver";
  EXPECT_EQ(graph::RegisterDriver(other), graph::grInvalidDriver);
  EXPECT_EQ(graph::RegisterDriver(nullptr), graph::grInvalidDriver);
}

TEST_F(GraphTest, StartsClearedInTheDefaultState) {
  graph::CloseGraph();
  // Fills the closed screen with colour 6, so that an empty result below can only come from
  // InitGraph clearing it.
  screen().Clear(6);
  std::int16_t driver = graph::VGA;
  std::int16_t mode = graph::VGAHi;
  graph::InitGraph(driver, mode, "ignored path");
  ASSERT_EQ(graph::GraphResult(), graph::grOk);
  EXPECT_TRUE(Lit(surface()).empty());
  EXPECT_EQ(graph::GetMaxX(), 639);
  EXPECT_EQ(graph::GetMaxY(), 479);

  graph::LineTo(3, 0);  // from the default position (0, 0) in the default colour
  EXPECT_EQ(Lit(surface()), Block(0, 0, 3, 0));
  EXPECT_EQ(surface().At(0, 0), graph::White);
  graph::Bar(10, 10, 11, 11);  // default fill: solid white
  EXPECT_EQ(surface().At(11, 11), graph::White);
}

TEST_F(GraphTest, BarFillsBothCornersInAnyOrderClipped) {
  struct Case {
    const char* name;
    int l, t, r, b;
    PixelSet expected;
  };
  // Both corners are part of the bar. Clipping cuts off what lies outside and moves nothing: -5 to
  // 3 leaves columns 0 to 3, and a bar that starts at column 640 leaves nothing.
  const Case cases[] = {
      {"ordered", 2, 3, 5, 4, Block(2, 3, 5, 4)},
      {"reversed", 5, 4, 2, 3, Block(2, 3, 5, 4)},
      {"one pixel", 7, 7, 7, 7, Block(7, 7, 7, 7)},
      {"clipped top left", -5, -5, 3, 2, Block(0, 0, 3, 2)},
      {"clipped bottom right", 637, 478, 700, 900, Block(637, 478, 639, 479)},
      {"off screen", 640, 0, 700, 10, {}},
  };
  graph::SetFillStyle(graph::SolidFill, graph::Green);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    screen().Clear();
    graph::Bar(c.l, c.t, c.r, c.b);
    EXPECT_EQ(Lit(surface()), c.expected);
    for (const Pixel& p : c.expected) EXPECT_EQ(surface().At(p.first, p.second), graph::Green);
  }
}

TEST_F(GraphTest, RectangleDrawsTheEdgePixelsOnly) {
  graph::SetColor(graph::LightRed);
  graph::Rectangle(6, 5, 2, 2);
  PixelSet outline = Block(2, 2, 6, 5);
  // Taking the 3 by 2 inside from the 5 by 4 block leaves 20 - 6 = 14 edge pixels.
  for (const Pixel& p : Block(3, 3, 5, 4)) outline.erase(p);
  EXPECT_EQ(Lit(surface()), outline);
  EXPECT_EQ(surface().At(2, 2), graph::LightRed);

  screen().Clear();
  graph::Rectangle(-3, 470, 10, 490);  // left and bottom edges fall off the screen
  // Only the top edge from column 0 and the right edge down to row 479 remain. An edge that is off
  // the screen must not reappear along the border.
  PixelSet visible = Block(0, 470, 10, 470);
  for (const Pixel& p : Block(10, 470, 10, 479)) visible.insert(p);
  EXPECT_EQ(Lit(surface()), visible);
}

TEST_F(GraphTest, StraightLinesAreExactInEitherDirection) {
  EXPECT_EQ(LineFrom(4, 9, 4, 2), Block(4, 2, 4, 9));
  EXPECT_EQ(LineFrom(4, 2, 4, 9), Block(4, 2, 4, 9));
  EXPECT_EQ(LineFrom(9, 3, 1, 3), Block(1, 3, 9, 3));
  EXPECT_EQ(LineFrom(5, 5, 5, 5), Block(5, 5, 5, 5));
  EXPECT_EQ(LineFrom(3, 0, 0, 3), (PixelSet{{0, 3}, {1, 2}, {2, 1}, {3, 0}}));
  // The line rises one row in four columns, so at column 2 it is exactly halfway, and that tie
  // goes to row 1.
  EXPECT_EQ(LineFrom(0, 0, 4, 1), (PixelSet{{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}}));
}

TEST_F(GraphTest, DiagonalLinesAreSymmetricAndUnbroken) {
  // A fixed seed gives the same lines on every run with the same C library.
  std::srand(7);
  for (int n = 0; n < 60; ++n) {
    const int x0 = std::rand() % 200, y0 = std::rand() % 200;
    const int x1 = std::rand() % 200, y1 = std::rand() % 200;
    SCOPED_TRACE(testing::Message() << x0 << "," << y0 << " - " << x1 << "," << y1);
    const PixelSet forward = LineFrom(x0, y0, x1, y1);
    // The reversed line must give the very same pixels, so ties in rounding may not depend on the
    // direction of drawing.
    EXPECT_EQ(LineFrom(x1, y1, x0, y0), forward);
    EXPECT_TRUE(forward.contains({x0, y0}));
    EXPECT_TRUE(forward.contains({x1, y1}));
    // One pixel per step along the longer axis, each touching the one before.
    const std::size_t steps =
        static_cast<std::size_t>(std::max(std::abs(x1 - x0), std::abs(y1 - y0)));
    EXPECT_EQ(forward.size(), steps + 1);
    for (const Pixel& p : forward) {
      // The start is skipped because a line of one pixel has no neighbour to touch.
      if (p == Pixel{x0, y0}) continue;
      bool touches = false;
      for (const Pixel& q : forward) {
        touches |= q != p && std::abs(q.first - p.first) <= 1 && std::abs(q.second - p.second) <= 1;
      }
      EXPECT_TRUE(touches);
    }
  }
}

TEST_F(GraphTest, LinesAreClippedToTheScreen) {
  EXPECT_EQ(LineFrom(-100000, 240, 100000, 240), Block(0, 240, 639, 240));
  PixelSet diagonal;
  for (int i = 0; i < 480; ++i) diagonal.insert({i, i});
  // The slope is 1, so clipping must keep exactly the pixels (i, i) for rows 0 to 479, and not
  // bend the line towards a corner.
  EXPECT_EQ(LineFrom(-10, -10, 650, 650), diagonal);
  EXPECT_TRUE(LineFrom(-5, -1, 2000000000, -1).empty());
  // The end point becomes the current position even where it lies off the screen.
  screen().Clear();
  // Both end points lie at column 700. If the position were pulled back to the border instead, the
  // second line would light pixels in column 639.
  graph::LineTo(700, 5);
  graph::LineTo(700, 9);
  EXPECT_TRUE(Lit(surface()).empty());
}

TEST_F(GraphTest, LinesAcrossTheWholeCoordinateRangeKeepTheirSlope) {
  // The steps that reach the screen are about 2^31 from the start and the extents about 2^32:
  // their products need the full 64 unsigned bits.
  constexpr int kLow = std::numeric_limits<int>::min();
  constexpr int kHigh = std::numeric_limits<int>::max();
  PixelSet diagonal;
  PixelSet below;
  for (int i = 0; i < 480; ++i) diagonal.insert({i, i});
  for (int i = 1; i <= 480; ++i) below.insert({i, i - 1});
  EXPECT_EQ(LineFrom(kLow, kLow, kHigh, kHigh), diagonal);
  EXPECT_EQ(LineFrom(kHigh, kHigh, kLow, kLow), diagonal);
  // This line climbs 2 rows less than the 2^32 - 1 columns it crosses. The screen lies halfway
  // along, where it is 1 row behind the diagonal, hence the pixels (i, i - 1).
  EXPECT_EQ(LineFrom(kLow, kLow, kHigh, kHigh - 2), below);
  EXPECT_EQ(LineFrom(kHigh, 7, kLow, 7), Block(0, 7, 639, 7));
  EXPECT_EQ(LineFrom(9, kLow, 9, kHigh), Block(9, 0, 9, 479));
}

// With graphics closed, each of these calls must return without touching the surface, which can
// still be read.
TEST_F(GraphTest, DrawsNothingWhenGraphicsIsClosed) {
  graph::CloseGraph();
  graph::SetFillStyle(graph::SolidFill, graph::White);
  graph::Bar(0, 0, 10, 10);
  graph::Rectangle(0, 0, 10, 10);
  graph::MoveTo(0, 0);
  graph::LineTo(10, 10);
  EXPECT_TRUE(Lit(surface()).empty());
}

}  // namespace
