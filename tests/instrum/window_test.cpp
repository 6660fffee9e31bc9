// Colours, the window rule, the painted frame and the drawable area of the screen mapping.
#include <cstdint>

#include "plot_fixture.h"
#include "support/bit_cast.h"

namespace plot_test {
namespace {

// Requests above 15 come back as 15, so 20 and 300 give 15 for both colours. The two setters
// differ on 0 alone: the background is 0, so a graph in that colour would not show and gets 15,
// while a border may keep 0.
TEST(ColourTest, GraphColourAvoidsTheBackgroundAndBothAreLimited) {
  struct Case {
    std::uint16_t requested, graph, border;
  };
  const Case cases[] = {{20, 15, 15},  {0, 15, 0}, {7, 7, 7},
                        {300, 15, 15}, {1, 1, 1},  {15, 15, 15}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.requested);
    PInstrument inst = TInstrument::Init(10, "colours");
    inst->SetGraphColor(c.requested);
    inst->SetBorderColor(c.requested);
    EXPECT_EQ(inst->GraphColor(), c.graph);
    EXPECT_EQ(inst->BorderColor(), c.border);
    EXPECT_EQ(inst->BackColor(), 0);
  }
}

TEST(WindowRuleTest, LimitsEachAxisAndShortensWhatReachesPastTheEdge) {
  struct Case {
    const char* name;
    TInstrumentWindow given, stored;
  };
  const Case cases[] = {
      {"negative left, tall", {-0.2f, 0.5f, 0.5f, 0.7f}, {0.0f, 0.5f, 0.5f, 0.5f}},
      {"left past the edge", {1.5f, 0.0f, 0.3f, 0.2f}, {1.0f, 0.0f, 0.0f, 0.2f}},
      {"too wide", {0.3f, 0.2f, 2.0f, 0.1f}, {0.3f, 0.2f, 0.7f, 0.1f}},
      {"negative sizes", {0.5f, 0.5f, -1.0f, -0.1f}, {0.5f, 0.5f, 0.0f, 0.0f}},
      {"top past the edge", {0.0f, 3.0f, 0.25f, 0.12f}, {0.0f, 1.0f, 0.25f, 0.0f}},
      {"fits exactly", {0.5f, 0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f, 0.5f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PInstrument inst = TInstrument::Init(10, "window");
    inst->SetInstrumentWindow(c.given);
    const TInstrumentWindow& w = inst->Window();
    // Comparing bits is stricter than comparing floats: a stored -0.0 would not pass for 0.0, and
    // a remainder such as 1 - 0.3 has to round to exactly 0.7f.
    EXPECT_EQ(support::BitCast<std::uint32_t>(w.Left),
              support::BitCast<std::uint32_t>(c.stored.Left));
    EXPECT_EQ(support::BitCast<std::uint32_t>(w.Top),
              support::BitCast<std::uint32_t>(c.stored.Top));
    EXPECT_EQ(support::BitCast<std::uint32_t>(w.Width),
              support::BitCast<std::uint32_t>(c.stored.Width));
    EXPECT_EQ(support::BitCast<std::uint32_t>(w.Height),
              support::BitCast<std::uint32_t>(c.stored.Height));
  }
}

// A table of 0 and 1 makes the distribution law plot a solid block over the whole drawable area
// width, standing on its bottom row: its columns and last row show the drawable area.
TEST_F(PlotTest, FrameAndDrawableAreaComeOutToThePixel) {
  struct Case {
    TInstrumentWindow window;
    TRect frame, drawable;  // drawable: ScrnWLeft, ScrnWTop, ScrnWRight, ScrnWBottom
  };
  // A window at 0 with width 0.25 ends in column 160, while its neighbour at 0.25 begins in column
  // 159, so the frames share two columns. The drawable area begins one column inside the left edge
  // and ends one or two inside the right, as 319 to 318 and 160 to 158 show.
  const Case cases[] = {
      {{0.0f, 0.0f, 1.0f, 1.0f}, {0, 0, 639, 479}, {1, 0, 638, 477}},
      {{0.0f, 0.0f, 0.25f, 0.12f}, {0, 0, 160, 57}, {1, 0, 158, 55}},
      {{0.0f, 0.15f, 0.25f, 0.12f}, {0, 71, 160, 128}, {1, 71, 158, 127}},
      {{0.25f, 0.15f, 0.25f, 0.12f}, {159, 71, 319, 128}, {160, 71, 318, 127}},
      {{0.5f, 0.5f, 0.5f, 0.5f}, {319, 239, 639, 479}, {320, 239, 638, 477}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.window.Left << ", " << c.window.Top << ", "
                                    << c.window.Width << ", " << c.window.Height);
    screen().Clear(kUntouched);
    PInstrument inst = MakeInstrument({0.0f, 1.0f}, c.window);
    EXPECT_EQ(RectOf(inst->Frame()), c.frame);
    inst->ShowDistributeLaw();
    ExpectPaintedWindow(c.frame);
    const TRect drawn = GraphBounds();
    EXPECT_EQ(drawn.L, c.drawable.L);
    EXPECT_EQ(drawn.R, c.drawable.R);
    EXPECT_EQ(drawn.B, c.drawable.B);
    // The block's height depends on the plot's scale, so the top is only a bound; the other three
    // sides must match exactly.
    EXPECT_GE(drawn.T, c.drawable.T);
    // The bounds alone would accept a gap between the outer columns, so each pixel of the bottom
    // row is checked.
    for (int x = c.drawable.L; x <= c.drawable.R; ++x) ASSERT_EQ(At(x, c.drawable.B), kGraph) << x;
  }
}

TEST_F(PlotTest, TheLaterOfTwoNeighboursCoversTheOthersRightEdge) {
  PInstrument left = MakeInstrument({}, {0.0f, 0.0f, 0.25f, 0.12f});
  PInstrument right = MakeInstrument({}, {0.25f, 0.0f, 0.25f, 0.12f});
  EXPECT_EQ(RectOf(left->Frame()), (TRect{0, 0, 160, 57}));
  EXPECT_EQ(RectOf(right->Frame()), (TRect{159, 0, 319, 57}));
  // The order of these two calls decides the result: the second window paints over columns 159 and
  // 160, where the first had its last background column and its right border.
  left->ShowDistributeLaw();
  right->ShowDistributeFunction();
  for (int y = 1; y < 57; ++y) {
    SCOPED_TRACE(y);
    EXPECT_EQ(At(0, y), kBorder);
    EXPECT_EQ(At(158, y), kBack);
    EXPECT_EQ(At(159, y), kBorder);  // the right window's left edge
    EXPECT_EQ(At(160, y), kBack);    // was the left window's right edge
    EXPECT_EQ(At(319, y), kBorder);
  }
}

TEST_F(PlotTest, PaintingLeavesTheFillAndColourForTheCurve) {
  PInstrument inst = MakeInstrument({0.0f, 1.0f});
  inst->ShowDistributeLaw();
  // After a plot the current colour is the graph colour and the fill is the background.
  graph::MoveTo(300, 300);
  // A line from a point to itself and a bar one pixel wide and high each set one pixel, which
  // reads back the current colour and the current fill.
  graph::LineTo(300, 300);
  graph::Bar(301, 300, 301, 300);
  EXPECT_EQ(At(300, 300), kGraph);
  EXPECT_EQ(At(301, 300), kBack);
}

}  // namespace
}  // namespace plot_test
