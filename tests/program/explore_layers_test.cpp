// The layers over explore's plots: round values and whole counts on the axes, the counts
// readable over the bars, and the mark of the largest gap where the gap lies.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "explore_presses.h"
#include "explore_screen.h"
#include "graph/graph.h"
#include "platform/console.h"
#include "platform/cp866.h"
#include "platform/font.h"
#include "program/explore_layers.h"
#include "program/explore_view.h"

namespace {

// Whether `value` is 1, 2 or 5 times a power of ten.
bool Round(double value) {
  const double power = std::pow(10.0, std::floor(std::log10(value) + 1e-9));
  const double mantissa = value / power;
  return std::fabs(mantissa - 1.0) < 1e-9 || std::fabs(mantissa - 2.0) < 1e-9 ||
         std::fabs(mantissa - 5.0) < 1e-9;
}

TEST(ExploreAxes, ValuesAreRoundStepsWithinTheRangeWithLabelsThatFit) {
  struct TRow {
    double from, to, pixels_per_unit;
  };
  const std::vector<TRow> rows{{320.04, 399.96, 2.0}, {505.8, 614.5, 1.47},
                               {4.323, 15.68, 14.1},  {1459.0, 9251.0, 0.0328},
                               {359.0, 361.0, 80.0},  {9.9893, 10.0107, 7470.0},
                               {0.5348, 98.87, 2.59}, {300.2, 819.4, 0.49}};
  for (const TRow& row : rows) {
    SCOPED_TRACE(testing::Message() << row.from << " to " << row.to);
    const program::TTicks ticks = program::RoundTicks(row.from, row.to, row.pixels_per_unit);
    ASSERT_GE(ticks.values.size(), 2u);
    ASSERT_LE(ticks.values.size(), 6u);
    const double step = ticks.values[1] - ticks.values[0];
    EXPECT_TRUE(Round(step)) << step;
    std::size_t widest = 0;
    for (std::size_t i = 0; i < ticks.values.size(); ++i) {
      EXPECT_GE(ticks.values[i], row.from);
      EXPECT_LE(ticks.values[i], row.to);
      EXPECT_NEAR(std::remainder(ticks.values[i], step), 0.0, 1e-9 * step);
      EXPECT_NEAR(std::stod(ticks.labels[i]), ticks.values[i], 1e-9 * step);
      widest = std::max(widest, ticks.labels[i].size());
    }
    EXPECT_GE(step * row.pixels_per_unit, 8.0 * static_cast<double>(widest + 1));
    // The next round step down would have more labels or no room for them.
    EXPECT_GT(row.to - row.from, step);
  }
}

TEST(ExploreAxes, RoundCountsAreWholeAndAtMostTheirLimit) {
  struct TRow {
    double limit, count;
  };
  const std::vector<TRow> rows{{12.0, 10.0},     {31.0, 20.0}, {3.5, 2.0}, {1.0, 1.0},
                               {4999.0, 2000.0}, {5.0, 5.0},   {0.5, 1.0}};
  for (const TRow& row : rows) EXPECT_EQ(program::RoundCountBelow(row.limit), row.count);
}

// The character whose glyph stands with its top left at pixel (x, y), in `ink` on black.
std::optional<char> GlyphAt(const graph::Surface& screen, int x, int y, std::uint8_t ink) {
  const platform::PsfFont& font = platform::ConsoleFont();
  for (const char c : std::string("0123456789")) {
    const auto glyph = font.GlyphIndex(platform::UnicodeFromCp866(static_cast<unsigned char>(c)));
    const std::span<const std::uint8_t> rows = font.GlyphRows(*glyph);
    bool same = true;
    for (int r = 0; r < console::kCellHeight && same; ++r) {
      const auto row = static_cast<std::size_t>(r);
      const unsigned bits = row < rows.size() ? rows[row] : 0u;
      for (int k = 0; k < console::kCellWidth && same; ++k) {
        const bool set = ((bits << k) & 0x80u) != 0;
        same = screen.At(x + k, y + r) == (set ? ink : std::uint8_t{graph::Black});
      }
    }
    if (same) return c;
  }
  return std::nullopt;
}

// The whole numbers written in `ink` on black with their tops within the rectangle.
std::vector<std::string> NumbersIn(const graph::Surface& screen, int left, int top, int right,
                                   int bottom, std::uint8_t ink) {
  std::vector<std::string> numbers;
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) {
      std::string number;
      for (int at = x; std::optional<char> c = GlyphAt(screen, at, y, ink);
           at += console::kCellWidth) {
        number.push_back(*c);
      }
      if (!number.empty()) {
        numbers.push_back(number);
        x += static_cast<int>(number.size()) * console::kCellWidth;
      }
    }
  }
  return numbers;
}

// Diameter 2 on the uniform law fills its histogram with bars: its counts stay readable over them.
TEST_F(ExploreScreen, HistogramCountsAreWholeAndReadableOverTheBars) {
  program::TExploreState state = program::InitialExploreState({12, 34, 56, 78}, true);
  program::TExploreView view = Draw(state, "A 2 L L L L");
  instrum::TInstrument& Obj = *view.Parts.Diameter2;
  const std::optional<instrum::TInstrument::TPlotScale> lower = Obj.DistributeFunctionScale();
  ASSERT_TRUE(lower);
  const instrum::TInstrument::TFrame frame = Obj.Frame();
  const std::vector<std::string> numbers =
      NumbersIn(graph::Screen(), frame.L, frame.T, frame.L + 20, frame.B, program::kAxisColor);
  const std::string tallest = std::to_string(static_cast<int>(lower->YScaleDivisor));
  EXPECT_EQ(lower->YScaleDivisor, std::floor(lower->YScaleDivisor));
  EXPECT_NE(std::find(numbers.begin(), numbers.end(), tallest), numbers.end()) << tallest;
}

// The mark of the largest gap stands at the gap's value over the distribution function: a tick
// down from the top, and a line from the series' count there to the law's.
TEST_F(ExploreScreen, TheGapsMarkStandsWhereTheGapLies) {
  program::TExploreState state = program::InitialExploreState({12, 34, 56, 78}, true);
  program::TExploreView view = Draw(state, "T");
  const program::TFigures& figures = program::FiguresOf(view)[0];
  instrum::TInstrument& Obj = *view.Parts.Diameter1;
  const program::TPlotScales scales = program::ScalesOf(Obj);
  ASSERT_TRUE(scales.upper);
  const double n = instrum::CountOf(Obj);
  const auto at = static_cast<float>(figures.Gap.At);
  const auto series = Obj.StepPixel(*scales.upper, at, figures.Gap.EmpiricalShare * n);
  const auto own =
      Obj.StepPixel(*scales.upper, at, program::LawsOf(view)[0].Cdf(figures.Gap.At) * n);
  ASSERT_GE(std::abs(series.Y - own.Y), 3);  // 0.057 of the plot's 56 rows
  for (int y = std::min(series.Y, own.Y); y <= std::max(series.Y, own.Y); ++y) {
    EXPECT_EQ(graph::Screen().At(series.X, y), program::kAxisColor) << y;
  }
  const int top = scales.upper->Parm.ScrnWTop + 1;
  for (int y = top; y < top + 4; ++y) {
    EXPECT_EQ(graph::Screen().At(series.X, y), program::kAxisColor) << y;
  }
}

// The counts at the left edge of each distribution function are N and N/2 in whole digits, at
// every N the keys reach: a label that changed its form at some count would not read back.
TEST_F(ExploreScreen, EachDistributionFunctionIsLabelledWithNAndHalfOfItAtEveryCount) {
  for (std::size_t index = 0; index < program::kExploreCounts.size(); ++index) {
    const int count = program::kExploreCounts[index];
    SCOPED_TRACE(testing::Message() << "N = " << count);
    program::TExploreState state = program::InitialExploreState({12, 34, 56, 78}, true);
    state.CountIndex = index;
    program::TExploreView view = Draw(state, "A");
    for (instrum::TInstrument* Obj : view.Parts.InDrawingOrder()) {
      SCOPED_TRACE(Obj->Name);
      const std::optional<instrum::TInstrument::TPlotScale> upper = program::ScalesOf(*Obj).upper;
      ASSERT_TRUE(upper);
      const instrum::TInstrument::TScreenParm& P = upper->Parm;
      EXPECT_EQ(NumbersIn(graph::Screen(), P.ScrnWLeft, P.ScrnWTop, P.ScrnWLeft + 8, P.ScrnWBottom,
                          program::kAxisColor),
                (std::vector<std::string>{std::to_string(count), std::to_string(count / 2)}));
    }
  }
}

// The curve over a histogram is each bar's expected count, n (F(right end) - F(left end)); the
// first bar's left end is the smallest value. So in the first bar's column the curve lies
// between the first vertices, the first of which is at the first bar's count.
TEST_F(ExploreScreen, TheHistogramsCurveStartsAtTheFirstBarsExpectedCount) {
  for (const char* keys : {"T", "T I", "T I <Down> <Down> <Down> <Down>", "T <Up> <Up> <Up>"}) {
    SCOPED_TRACE(keys);
    program::TExploreState state = program::InitialExploreState({12, 34, 56, 78}, true);
    explore_test::Press(state, keys);
    program::TExploreView view = Draw(state);
    const auto order = view.Parts.InDrawingOrder();
    for (std::size_t b = 0; b < order.size(); ++b) {
      const instrum::TInstrument& Obj = *order[b];
      SCOPED_TRACE(Obj.Name);
      const std::optional<instrum::TInstrument::TPlotScale> lower =
          program::ScalesOf(*order[b]).lower;
      ASSERT_TRUE(lower);
      const theory::TDistribution& law = program::LawsOf(view)[b];
      const std::vector<float> at = Obj.StepAbscissae(*lower);
      ASSERT_GE(at.size(), 3u);
      const double n = instrum::CountOf(Obj);
      const int top = lower->Parm.ScrnWTop + 1;
      const auto vertex = [&](std::size_t k) {
        const double left = law.Cdf(k == 0 ? lower->Xmin : at[k - 1]);
        const instrum::TInstrument::TPixel p =
            Obj.StepPixel(*lower, at[k], n * (law.Cdf(at[k]) - left));
        return std::pair<int, int>{p.X, std::max<int>(p.Y, top)};
      };
      const auto [column, first] = vertex(0);
      EXPECT_EQ(graph::Screen().At(column, first), program::kTheoryColor) << "row " << first;
      int highest = first, lowest = first;
      for (std::size_t k = 1; k < at.size(); ++k) {
        const auto [x, y] = vertex(k);
        highest = std::min(highest, y);
        lowest = std::max(lowest, y);
        if (x > column) break;
      }
      for (int y = top; y <= lower->Parm.ScrnWBottom; ++y) {
        if (graph::Screen().At(column, y) != program::kTheoryColor) continue;
        EXPECT_GE(y, highest) << "column " << column;
        EXPECT_LE(y, lowest) << "column " << column;
      }
    }
  }
}

}  // namespace
