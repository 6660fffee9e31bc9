#include "program/explore_ranges.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

#include "support/extended.h"

namespace program {
namespace {

using enum instrum::TDistributeFunctionType;

// The fitted ranges of the laws with a finite density are sqrt(N) standard deviations wide, so
// that an interval is a sqrt(N)-th of a standard deviation and the fullest expects about
// 0.4 sqrt(N) values: wider, the values placed at random within the intervals stray further from
// the law at small N; narrower, more of the law's tails lie in intervals that expect less than
// half a value, and get none, at large N.
constexpr double kDeviationsPerRootCount = 1.0;

// Where the arcsine law's range starts above its lower edge, in intervals: there the first
// interval's count, read from the density at its ends, matches the mass from the edge to its
// right end. Closer to the edge the density at the start grows without bound, and with it the
// first interval's count.
constexpr double kArcsineInset = 0.1;
constexpr double kArcsineLeastInset = 0.05;
constexpr double kArcsineMostInset = 0.2;
// How far the arcsine law's interval may stray from its target width to place that start, tried
// in turn until the start lies within the insets above; at the last, the start nearest above the
// least inset is taken.
constexpr std::array<double, 6> kArcsineWidthLatitudes{0.02, 0.05, 0.1, 0.2, 0.35, 0.5};

float Single(double v) {
  return support::Stored(v);
}

// The distance between neighbouring singles from x up to the next power of two (x > 0).
double UnitInLastPlace(double x) {
  int exponent = 0;
  std::frexp(x, &exponent);
  return std::ldexp(1.0, exponent - std::numeric_limits<float>::digits);
}

// The smallest single at or above x.
float SingleAtOrAbove(double x) {
  const float rounded = Single(x);
  return rounded < x ? std::nextafter(rounded, std::numeric_limits<float>::infinity()) : rounded;
}

// The series' interval width for a range, as the instrument computes it.
float IntervalWidth(float from, float to, std::uint16_t count) {
  return support::Stored((static_cast<support::Extended>(to) - from) / count);
}

// About `width` from `lowest` up, in `count` intervals of a whole number of units in the last
// place of the range's top, starting at a multiple of that unit: every interval end is then a
// single, reached exactly.
TValueRange WholeUnits(double lowest, double width, std::uint16_t count) {
  double unit = UnitInLastPlace(lowest + width);
  for (;;) {
    const double start = std::floor(lowest / unit) * unit;
    const double units = std::max(1.0, std::round(width / (count * unit)));
    const double end = start + count * units * unit;
    if (UnitInLastPlace(end) <= unit) return {Single(start), Single(end)};
    unit = UnitInLastPlace(end);
  }
}

// `width` around `centre`, from 0 at the lowest.
TValueRange Around(double centre, double width, std::uint16_t count) {
  return WholeUnits(std::max(0.0, centre - width / 2.0), width, count);
}

// The arcsine law's range for intervals of `units` units in the last place of the top edge, a
// whole number of which lead from the start up to the top edge: the start and end, and the
// start's distance above the lower edge in intervals.
struct TArcsineCandidate {
  TValueRange range;
  double inset;
};

std::optional<TArcsineCandidate> ArcsineRange(double lower, float top, double unit, double units,
                                              std::uint16_t count) {
  const double step = units * unit;
  const double below_top = std::floor((top - lower) / step);
  if (below_top < 1.0 || below_top >= count) return std::nullopt;
  const float start = Single(top - below_top * step);
  // From the start on, every interval end is a multiple of `unit`; the sum of one and the
  // instrument's interval width rounds to the next as long as that width is within half a unit
  // in the last place of the start, the finest on the way.
  const float end = Single(start + count * step);
  if (!(std::fabs(IntervalWidth(start, end, count) - step) < UnitInLastPlace(start) / 2.0)) {
    return std::nullopt;
  }
  return TArcsineCandidate{{start, end}, (top - lower) / step - below_top};
}

// The count of the middle intervals is (k - 1/4) for k whole: there the counts, which round to k
// over a stretch of intervals around the middle, are as much above as below their expectation.
// k grows with N so that the shortfall at the top edge, whose interval gets only a quarter of its
// mass, and the rounding in the middle stay about equal.
double ArcsineMiddleCount(std::uint16_t count) {
  return std::max(2.0, std::round(0.5 * std::sqrt(std::sqrt(static_cast<double>(count))))) - 0.25;
}

// Among the intervals within `latitude` of the target width, the one whose start lies nearest
// the inset, at least the least inset above the lower edge.
std::optional<TArcsineCandidate> ArcsineWithin(const theory::TLaw& law, std::uint16_t count,
                                               double latitude) {
  const theory::TSupport support = theory::Support(law);
  const float top = SingleAtOrAbove(support.Upper);
  const double unit = UnitInLastPlace(top);
  const double middle_density = theory::Density(law, theory::Mean(law));
  const double target = ArcsineMiddleCount(count) / (middle_density * count) / unit;
  const double first = std::max(1.0, std::floor(target * (1.0 - latitude)));
  const double last = std::max(first, std::ceil(target * (1.0 + latitude)));
  std::optional<TArcsineCandidate> best;
  for (double units = first; units <= last; units += 1.0) {
    const std::optional<TArcsineCandidate> candidate =
        ArcsineRange(support.Lower, top, unit, units, count);
    if (!candidate || candidate->inset < kArcsineLeastInset) continue;
    if (!best ||
        std::fabs(candidate->inset - kArcsineInset) < std::fabs(best->inset - kArcsineInset)) {
      best = candidate;
    }
  }
  return best;
}

TValueRange ArcsineFitted(const theory::TLaw& law, std::uint16_t count) {
  std::optional<TArcsineCandidate> best;
  for (const double latitude : kArcsineWidthLatitudes) {
    best = ArcsineWithin(law, count, latitude);
    if (best && best->inset <= kArcsineMostInset) break;
  }
  if (best) return best->range;
  // Too few units for any such interval: the law's own interval, from the first single in it.
  const theory::TSupport support = theory::Support(law);
  return {SingleAtOrAbove(support.Lower), Single(support.Upper)};
}

}  // namespace

TValueRange FittedRange(std::size_t basic, const theory::TLaw& law, std::uint16_t count) {
  const TBasicQuantity& demonstration = kDemonstrationLaws[basic];
  if (law == demonstration.Law && count == Measures) return demonstration.Range;
  const double width =
      kDeviationsPerRootCount * std::sqrt(static_cast<double>(count)) * theory::Sigma(law);
  switch (law.Type) {
    case dftGauss:
    case dftUser:
      return Around(theory::Mean(law), width, count);
    case dftRelay:
    case dftMaxwell:
      return WholeUnits(0.0, width, count);
    case dftSmooth: {
      const theory::TSupport support = theory::Support(law);
      return {Single(support.Lower),
              Single(support.Upper - 2.0 * (support.Upper - support.Lower) / count)};
    }
    case dftHarmonic:
      return ArcsineFitted(law, count);
    default:
      return {0.0f, 0.0f};
  }
}

}  // namespace program
