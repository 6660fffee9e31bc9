// The value range a stratified series of explore is generated over, after keys: exact ranges
// where the rule gives them in closed form, and the edges of the bounded laws where they must
// lie.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "explore_presses.h"
#include "instrum/theory.h"
#include "program/explore_ranges.h"
#include "program/explore_state.h"
#include "support/extended.h"

namespace {

using explore_test::After;
using explore_test::ThenRepeated;

program::TValueRange RangeAfter(const std::string& keys) {
  const program::TExploreState state = After(keys);
  return program::FittedRange(state.Selected, program::TheoryOf(state.Basic[state.Selected]),
                              state.Count());
}

// The range after the keys, exactly.
struct TRangeRow {
  std::string keys;
  float min, max;
};

void ExpectRanges(const std::vector<TRangeRow>& rows) {
  for (const TRangeRow& row : rows) {
    SCOPED_TRACE(row.keys);
    const program::TValueRange range = RangeAfter(row.keys);
    EXPECT_EQ(range.Min, row.min);
    EXPECT_EQ(range.Max, row.max);
  }
}

TEST(ExploreRanges, TheDemonstrationsLawsAtItsCountKeepItsRanges) {
  for (const char* keys : {"1", "2", "3", "3 <Up> <Down>", "2 L L L L L L"}) {
    SCOPED_TRACE(keys);
    const program::TExploreState state = After(keys);
    ASSERT_EQ(program::TheoryOf(state.Basic[state.Selected]),
              program::kDemonstrationLaws[state.Selected].Law);
    const program::TValueRange range = RangeAfter(keys);
    EXPECT_EQ(range.Min, program::kDemonstrationLaws[state.Selected].Range.Min);
    EXPECT_EQ(range.Max, program::kDemonstrationLaws[state.Selected].Range.Max);
  }
}

// The laws with a finite density: sqrt(N) deviations from max(0, mean - half of that) up, in N
// intervals of the nearest whole number of units in the last place of the top, from the largest
// multiple of that unit at or below the lowest value. Each row gives its unit u, the width
// sqrt(N) sigma / (N u) in units and the lowest value in units where it is above 0.
TEST(ExploreRanges, LawsWithADensityGetRootNDeviationsInWholeUnitsInTheLastPlace) {
  const std::vector<TRangeRow> rows{
      // The thickness at its widest, sigma 3.22102: u = 2^-17, 18880.711 -> 18881 units.
      {ThenRepeated("3", "<Right>", 5) + " <Down> <Down>", 0.0f, 72.02529907226562f},
      // u = 2^-16, 4720.178 -> 4720; at N = 16,000 u = 2^-15, 834.417 -> 834.
      {ThenRepeated("3", "<Right>", 5), 0.0f, 144.04296875f},
      {ThenRepeated("3", "<Right>", 5) + " <Up> <Up> <Up>", 0.0f, 407.2265625f},
      // Sigma 1.62: u = 2^-17, 4747.992 -> 4748; at N = 100 u = 2^-19, 84934.656 -> 84935
      // units, from 1.9 = 996147.188 units down to 996147.
      {"3 <Left> <Left>", 0.0f, 72.44873046875f},
      {"3 <Left> <Left> <Down> <Down> <Down> <Down>", 1.8999996185302734f, 18.100065231323242f},
      // Diameter 2 at its widest, sigma 179.086, N = 200: u = 2^-12, 51868.859 -> 51869.
      {ThenRepeated("2", "<Right>", 23) + " <Down> <Down> <Down>", 0.0f, 2532.666015625f},
      // Sigma 18, N = 200: u = 2^-14, 20853.428 -> 20853, from 7089697.249 units down.
      {"2 <Left> <Down> <Down> <Down>", 432.72076416015625f, 687.2739868164062f},
      // Diameter 1 on the Rayleigh law at its widest, sigma 337.097: from 0; u = 2^-10,
      // 7718.622 -> 7719; at N = 16,000 u = 2^-8, 682.236 -> 682.
      {ThenRepeated("1 L L L L", "<Right>", 26), 0.0f, 15076.171875f},
      {ThenRepeated("1 L L L L", "<Right>", 26) + " <Up> <Up> <Up>", 0.0f, 42625.0f},
  };
  ExpectRanges(rows);
}

// The uniform law's range is its own interval, two intervals short of its right end.
TEST(ExploreRanges, TheUniformLawsRangeIsItsIntervalTwoIntervalsShort) {
  const std::vector<TRangeRow> rows{
      // Sigma 2 about 10: 10 -+ 2 sqrt(3), to 13.464102 - 2 x 6.928203 / 2000.
      {"3 L L L L", 6.535898208618164f, 13.457173347473145f},
      // At its widest, sigma 2 x 1.1^11 = 5.706: from 0.116514 to 19.883486 - 2 x 19.766972 / N.
      {ThenRepeated("3 L L L L", "<Right>", 11) + " <Up> <Up> <Up>", 0.11651381105184555f,
       19.88101577758789f},
      {ThenRepeated("3 L L L L", "<Right>", 11) + " <Down> <Down> <Down> <Down>",
       0.11651381105184555f, 19.48814582824707f},
  };
  ExpectRanges(rows);
}

// The arcsine law's edges: its range starts a tenth of an interval (at least a twentieth, at most
// a fifth) above the lower edge, and the upper edge, rounded up to a single, is an interval end
// exactly as the instrument accumulates them; the range reaches beyond it.
TEST(ExploreRanges, TheArcsineLawsUpperEdgeIsAnIntervalEndAndItsRangeStartsJustInside) {
  for (const std::string& law :
       {std::string("1"), ThenRepeated("1", "<Right>", 23), ThenRepeated("1", "<Left>", 41),
        std::string("3 L L L"), ThenRepeated("3 L L L", "<Right>", 13)}) {
    for (const char* count :
         {" <Down> <Down> <Down> <Down>", " <Down>", " <Up>", " <Up> <Up> <Up>"}) {
      const std::string keys = law + count;
      SCOPED_TRACE(keys);
      const program::TExploreState state = After(keys);
      const theory::TLaw own = program::TheoryOf(state.Basic[state.Selected]);
      ASSERT_EQ(own.Type, instrum::dftHarmonic);
      const theory::TSupport support = theory::Support(own);
      const program::TValueRange range = RangeAfter(keys);
      const std::uint16_t n = state.Count();
      const float dX = support::Stored((static_cast<support::Extended>(range.Max) - range.Min) / n);
      const double inset = (range.Min - support.Lower) / dX;
      EXPECT_GE(inset, 0.05);
      EXPECT_LE(inset, 0.2);
      auto top = static_cast<float>(support.Upper);
      if (top < support.Upper) top = std::nextafter(top, std::numeric_limits<float>::infinity());
      float end = range.Min;
      int intervals = 0;
      while (end < top && intervals < n) {
        end += dX;
        ++intervals;
      }
      EXPECT_EQ(end, top) << "after " << intervals << " intervals";
      EXPECT_GT(range.Max, top);
    }
  }
}

}  // namespace
