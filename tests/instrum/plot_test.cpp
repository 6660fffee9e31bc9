// The distribution law plot and the histogram: small tables drawn to the pixel, and the inputs
// for which no curve can be drawn.
#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "plot_fixture.h"
#include "support/arithmetic_faults.h"
#include "support/convert.h"
#include "support/extended.h"

namespace plot_test {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

using Plot = void (TInstrument::*)();
struct TPlotKind {
  const char* name;
  Plot plot;
};
constexpr TPlotKind kPlots[] = {{"law", &TInstrument::ShowDistributeLaw},
                                {"histogram", &TInstrument::ShowDistributeFunction}};

std::vector<int> Rows(int first, int last) {
  std::vector<int> rows;
  for (int y = first; y <= last; ++y) rows.push_back(y);
  return rows;
}

class DrawnPlotTest : public PlotTest {
 protected:
  // Draws the plot of `values` and checks the painted window; the screen is left to inspect.
  // Returns the arithmetic faults that the plot raised: those that end the demonstration.
  int Draw(const std::vector<float>& values, Plot plot, TInstrumentWindow window = kTopLeft) {
    screen().Clear(kUntouched);
    PInstrument inst = MakeInstrument(values, window);
    std::feclearexcept(FE_ALL_EXCEPT);
    ((*inst).*plot)();
    const int faults = std::fetestexcept(support::kArithmeticFaults);
    ExpectPaintedWindow(RectOf(inst->Frame()));
    return faults;
  }
  // The topmost row in the graph colour of each column from `first` to `last`.
  std::vector<int> Tops(int first, int last) {
    std::vector<int> tops;
    for (int x = first; x <= last; ++x) {
      const std::vector<int> rows = GraphRows(x);
      tops.push_back(rows.empty() ? -1 : rows.front());
    }
    return tops;
  }
};

TEST_F(DrawnPlotTest, LawOfTwoValuesIsOneSolidBlock) {
  for (const std::vector<float>& values : {std::vector{0.0f, 1.0f}, std::vector{1.0f, 0.0f}}) {
    SCOPED_TRACE(values.front());
    Draw(values, &TInstrument::ShowDistributeLaw);
    EXPECT_EQ(GraphBounds(), (TRect{1, 31, 158, 55}));
    for (int x = 1; x <= 158; ++x) ASSERT_EQ(GraphRows(x), Rows(31, 55)) << x;
  }
}

TEST_F(DrawnPlotTest, LawOfFourValuesStepsUpAndLeavesOutTheLargest) {
  Draw({0.0f, 1.0f, 2.0f, 3.0f}, &TInstrument::ShowDistributeLaw);
  const std::vector<int> tops = Tops(1, 158);
  const graph::Surface sorted = screen();
  // Every column is a line down to the bottom row; the tops step up 44, 31, 17 and no higher.
  for (int x = 1; x <= 158; ++x) {
    const std::vector<int> rows = GraphRows(x);
    ASSERT_EQ(rows, Rows(rows.front(), 55)) << x;
  }
  EXPECT_EQ(tops.front(), 44);
  EXPECT_TRUE(std::is_sorted(tops.rbegin(), tops.rend()));
  std::vector<int> levels = tops;
  levels.erase(std::unique(levels.begin(), levels.end()), levels.end());
  EXPECT_EQ(levels, (std::vector{44, 31, 17}));

  Draw({3.0f, 1.0f, 0.0f, 2.0f}, &TInstrument::ShowDistributeLaw);
  EXPECT_TRUE(screen() == sorted) << "the order of the values changes the picture";
}

TEST_F(DrawnPlotTest, HistogramOfTwoValuesIsOneBarOnABaseLine) {
  Draw({1.0f, 0.0f}, &TInstrument::ShowDistributeFunction);
  EXPECT_EQ(GraphRows(1), Rows(3, 55));
  for (int x = 2; x <= 158; ++x) ASSERT_EQ(GraphRows(x), std::vector{55}) << x;
  EXPECT_EQ(GraphBounds(), (TRect{1, 3, 158, 55}));
}

TEST_F(DrawnPlotTest, HistogramOfFourValuesHasThreeFullBars) {
  Draw({0.0f, 1.0f, 2.0f, 3.0f}, &TInstrument::ShowDistributeFunction);
  const graph::Surface sorted = screen();
  std::vector<int> fullColumns;
  for (int x = 1; x <= 158; ++x) {
    const std::vector<int> rows = GraphRows(x);
    if (rows.size() > 1) {
      ASSERT_EQ(rows, Rows(3, 55)) << x;
      fullColumns.push_back(x);
    } else {
      ASSERT_EQ(rows, std::vector{55}) << x;
    }
  }
  ASSERT_EQ(fullColumns.size(), 3u);
  EXPECT_EQ(fullColumns[0], 1);
  EXPECT_EQ(fullColumns[1], 53);
  EXPECT_GT(fullColumns[2], 53);

  Draw({2.0f, 3.0f, 0.0f, 1.0f}, &TInstrument::ShowDistributeFunction);
  EXPECT_TRUE(screen() == sorted) << "the order of the values changes the picture";
}

TEST_F(DrawnPlotTest, HistogramScaleIsTheCountOfTheMinimum) {
  Draw({0.0f, 5.0f, 0.0f, 2.0f, 0.0f, 1.0f, 4.0f, 0.0f, 3.0f, 0.0f},
       &TInstrument::ShowDistributeFunction, kBelowTopLeft);
  EXPECT_EQ(GraphRows(1), Rows(75, 127));
  for (int x = 2; x <= 158; ++x) {
    const std::vector<int> rows = GraphRows(x);
    ASSERT_FALSE(rows.empty()) << x;
    ASSERT_GT(rows.front(), 75) << x;
    ASSERT_EQ(rows.back(), 127) << x;
  }
}

// In the window kTopLeft a range of 319.5 makes half a pixel of value exactly 1, so every
// abscissa is a whole number. A value on an abscissa and one half a step above it fall into the
// same step, as long as a value equal to an abscissa is counted from the next step on; and a
// table repeated a power of two times scales every count and its full scale alike, which leaves
// every pixel where it was. So a large table of values on the abscissae must draw the picture of
// a small table of the values between them, whatever path counts them.
TEST_F(DrawnPlotTest, LargeTablesOnTheAbscissaeCountLikeASmallOneBetweenThem) {
  const std::vector<float> onAbscissae{0, 0, 3, 7, 7, 7, 50, 51, 120, 200, 200, 318, 319.5f};
  const std::vector<float> between{0,     0,      3.5f,   7.5f,   7.5f,   7.5f,  50.5f,
                                   51.5f, 120.5f, 200.5f, 200.5f, 318.5f, 319.5f};
  std::mt19937 random(866);
  for (const TPlotKind& kind : kPlots) {
    Draw(between, kind.plot);
    const graph::Surface expected = screen();
    for (const std::size_t repeats : {1u, 2u, 8u, 64u}) {
      SCOPED_TRACE(testing::Message() << kind.name << ", " << repeats << " times");
      std::vector<float> values;
      for (std::size_t r = 0; r < repeats; ++r) {
        values.insert(values.end(), onAbscissae.begin(), onAbscissae.end());
      }
      std::shuffle(values.begin(), values.end(), random);
      Draw(values, kind.plot);
      EXPECT_TRUE(screen() == expected);
    }
  }
}

// In a window half the screen wide, whose range spans 639 half pixels, a range of 639 makes every
// abscissa a whole number and the last one that is drawn lands exactly on Ymax - dY = 638. The
// steps from 635 on all fall into the last drawable column, 318. The scale pass of the histogram
// ends exactly on Ymax, before the step that would count the two largest values.
TEST_F(DrawnPlotTest, PassesEndExactlyOnTheirLastAbscissa) {
  const std::vector<float> values{0, 100, 638, 639, 639};
  const TInstrumentWindow halfWide{0.0f, 0.0f, 0.5f, 0.12f};
  Draw(values, &TInstrument::ShowDistributeLaw, halfWide);
  EXPECT_EQ(GraphBounds().R, 318);
  EXPECT_EQ(GraphRows(318), GraphRows(317)) << "the value 638 is counted";

  Draw(values, &TInstrument::ShowDistributeFunction, halfWide);
  EXPECT_EQ(GraphBounds().R, 318);
  EXPECT_EQ(GraphRows(318), std::vector{55}) << "a bar of the step [638, 639) is drawn";
  EXPECT_EQ(GraphRows(1), Rows(3, 55)) << "the two values 639 set the full scale";
}

// Inputs that leave no curve to draw: the window is painted, nothing else is drawn and the call
// returns.
TEST_F(DrawnPlotTest, DegenerateInputsPaintAnEmptyWindow) {
  struct Case {
    const char* name;
    std::vector<float> values;
    TInstrumentWindow window;
    bool faultFree = true;  // a window of NaNs converts NaNs to pixels, as its painting must
  };
  const std::vector<float> kSpread{0.0f, 1.0f, 2.0f};
  const Case cases[] = {
      {"all values equal", {2.5f, 2.5f, 2.5f}, kTopLeft},
      {"one value", {7.0f}, kTopLeft},
      {"empty table", {}, kTopLeft},
      {"zero height", kSpread, {0.0f, 1.0f, 0.25f, 0.5f}},
      {"zero width", kSpread, {1.5f, 0.0f, 0.3f, 0.2f}},
      {"step lost in rounding", {16777216.0f, 16777218.0f}, {0.0f, 0.0f, 1.0f, 1.0f}},
      {"step below the smallest float",
       {0.0f, 3 * std::numeric_limits<float>::denorm_min()},
       kTopLeft},
      {"range too narrow to scale", {0.0f, 1e-39f}, {0.0f, 0.0f, 1.0f, 1.0f}},
      {"infinite value", {0.0f, kInf}, kTopLeft},
      {"abscissa past the largest float", {0.0f, std::numeric_limits<float>::max()}, kTopLeft},
      {"area wraps above the screen", kSpread, {0.0f, 0.0f, 0.001f, 0.001f}},
      {"area narrower than a column", kSpread, {0.5f, 0.5f, 0.002f, 0.3f}},
      {"area lower than a row", kSpread, {0.5f, 0.5f, 0.3f, 0.003f}},
      {"not a number", kSpread, {kNaN, kNaN, kNaN, kNaN}, false},
  };
  for (const Case& c : cases) {
    for (const TPlotKind& kind : kPlots) {
      SCOPED_TRACE(testing::Message() << c.name << ", " << kind.name);
      const int faults = Draw(c.values, kind.plot, c.window);
      EXPECT_EQ(GraphBounds().R, -1) << "a curve was drawn";
      if (c.faultFree) {
        EXPECT_EQ(faults, 0);
      }
    }
  }
}

// Any window and any small table: the plot stays inside its frame.
TEST_F(DrawnPlotTest, PlotsStayInsideTheirFrame) {
  std::mt19937 random(2024);
  std::uniform_real_distribution<float> fraction(-0.1f, 1.1f);
  std::uniform_real_distribution<float> value(0.0f, 100.0f);
  for (int n = 0; n < 150; ++n) {
    const TInstrumentWindow window{fraction(random), fraction(random), fraction(random) / 2,
                                   fraction(random) / 4};
    std::vector<float> values(1 + random() % 12);
    for (float& v : values) v = value(random);
    const TPlotKind& kind = kPlots[n % 2];
    SCOPED_TRACE(testing::Message() << kind.name << " in " << window.Left << ", " << window.Top
                                    << ", " << window.Width << ", " << window.Height);
    EXPECT_EQ(Draw(values, kind.plot, window), 0);
  }
}

// Where a step's top goes, in extended precision as the plots define it: the mapped column and
// row, converted and held to the drawable area.
TInstrument::TPixel ExtendedStepPixel(const TInstrument& inst, const TInstrument::TPlotScale& s,
                                      float Y, double count) {
  using support::Extended;
  const auto convert = s.Truncates ? support::TruncateTowardZero : support::RoundToNearest;
  const TInstrument::TScreenParm& P = s.Parm;
  const auto x = support::Low16(
      convert(((static_cast<Extended>(Y) - s.Xmin) * P.ScaleX + inst.Window().Left) * P.GX));
  const auto y = support::Low16(
      convert((static_cast<Extended>(P.WBottom) - Extended{count} * P.ScaleY) * P.GY));
  return {std::clamp(x, P.ScrnWLeft, P.ScrnWRight), std::clamp(y, P.ScrnWTop, P.ScrnWBottom)};
}

// The mapping takes its double-precision shortcut only where that gives the extended-precision
// pixel: over random tables, windows, abscissae (the steps' own among them, and the first, which
// lands on a whole column) and counts, whole and fractional.
TEST_F(PlotTest, StepPixelsAreTheExtendedPrecisionMapping) {
  std::mt19937 random(2024);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  int checked = 0;
  for (int table = 0; table < 200; ++table) {
    std::vector<float> values(50);
    const float scale = std::ldexp(1.0f, static_cast<int>(random() % 40) - 20);
    for (float& v : values) v = unit(random) * scale;
    const TInstrumentWindow window{table % 2 == 0 ? 0.0f : unit(random) * 0.5f, unit(random) * 0.5f,
                                   0.1f + unit(random) * 0.5f, 0.1f + unit(random) * 0.4f};
    const PInstrument inst = MakeInstrument(values, window);
    for (const auto& s : {inst->DistributeLawScale(), inst->DistributeFunctionScale()}) {
      ASSERT_TRUE(s);
      std::vector<float> abscissae = inst->StepAbscissae(*s);
      abscissae.push_back(s->Xmin);
      for (const float Y : abscissae) {
        for (const double count : {0.0, 1.0, 0.5 * s->YScaleDivisor, double{s->YScaleDivisor},
                                   static_cast<double>(unit(random)) * 2.0 * s->YScaleDivisor}) {
          const TInstrument::TPixel expected = ExtendedStepPixel(*inst, *s, Y, count);
          const TInstrument::TPixel actual = inst->StepPixel(*s, Y, count);
          ASSERT_TRUE(actual.X == expected.X && actual.Y == expected.Y)
              << "abscissa " << Y << " count " << count;
          ++checked;
        }
      }
    }
  }
  EXPECT_GT(checked, 100000);
}

}  // namespace
}  // namespace plot_test
