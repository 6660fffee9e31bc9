// Every law the L key reaches, for each basic quantity, at every spread the arrow keys reach from
// the smallest to the largest, at N = 100, 2,000 and 16,000, in both sampling schemes: the series
// that explore shows against the law it names.
//
// The bounds:
// - Every value lies inside the law's support (its ends rounded outwards to singles, which is
//   as close as a stored value can come), and at or above 0; no slot keeps a value from before.
// - A stratified series fixes every interval's count, so it should lie closer to its law than
//   independent draws do: its distance D stays below half the 5 % critical value of N
//   independent draws, which three in four independent series exceed. To that comes what single
//   precision adds where it cannot divide a range into N equal intervals (the uniform law's range
//   is its own interval, so its intervals can be a few units in the last place wide): the
//   interval ends, accumulated in single precision, can then miss the range's end by up to half a
//   unit per interval. The arcsine law is the exception: its density is infinite at its edges and
//   flat in its middle, where the counts of long stretches of intervals round the same way, so its
//   stratified series stays near the critical value itself; it is held to twice that.
// - Independent draws: over all rows, each with its own clock reading, their distances follow the
//   Kolmogorov distribution: the share beyond the 5 % critical value is about 5 %, and the
//   distribution function of D, mapped through the Kolmogorov law, is uniform.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <span>
#include <vector>

#include "instrum/theory.h"
#include "program/explore_experiment.h"
#include "program/explore_ranges.h"
#include "program/explore_state.h"
#include "support/random.h"

namespace {

using enum instrum::TDistributeFunctionType;
using program::TQuantityLaw;
using program::TSampling;

constexpr std::array<std::uint16_t, 3> kCounts{100, 2000, 16000};
constexpr float kLeftOver = 1.0e30f;  // a value no series here can hold

// Independent draws of a law are its inverse distribution function of the random source's
// fractions, so their distance from their law depends on those fractions alone: each law, row,
// count and scheme takes a clock reading of its own, successive ones from the law's reading on.
support::TTimeOfDay FirstClock(instrum::TDistributeFunctionType type) {
  return {12, 34, static_cast<std::uint8_t>(10 * type), 78};
}

// Each spread the arrow keys reach for quantity `basic` under `type`, from the demonstration's
// own: Left until it is refused, then Right from the start until it is refused.
std::vector<TQuantityLaw> SpreadsOf(std::size_t basic, instrum::TDistributeFunctionType type) {
  program::TExploreState start = program::InitialExploreState({}, true);
  program::ApplyKey(start, static_cast<devices::TKeyCode>('1' + basic));
  while (start.Basic[basic].Type != type) program::ApplyKey(start, 'L');
  std::vector<TQuantityLaw> spreads{start.Basic[basic]};
  for (const devices::TKeyCode key : {devices::kKeyLeft, devices::kKeyRight}) {
    program::TExploreState state = start;
    for (;;) {
      program::ApplyKey(state, key);
      if (state.Note != program::TNote::kNone) break;
      spreads.push_back(state.Basic[basic]);
    }
  }
  return spreads;
}

// The smallest and largest single a value may be: the support's ends rounded outwards.
struct TBounds {
  float lowest, highest;
};

TBounds BoundsOf(const theory::TLaw& law) {
  const theory::TSupport support = theory::Support(law);
  const auto outwards = [](double v, float towards) {
    const auto f = static_cast<float>(v);
    return (towards < 0 ? f > v : f < v) ? std::nextafter(f, towards) : f;
  };
  const float inf = std::numeric_limits<float>::infinity();
  return {std::max(0.0f, outwards(support.Lower, -inf)), outwards(support.Upper, inf)};
}

// Half a unit in the last place of the range's top, per interval, as a share of the range.
double SinglePrecisionShare(const program::TValueRange& range, std::uint16_t count) {
  int exponent = 0;
  std::frexp(static_cast<double>(range.Max), &exponent);
  const double unit = std::ldexp(1.0, exponent - 24);
  return 0.5 * unit * count / (static_cast<double>(range.Max) - range.Min);
}

double StratifiedBound(std::size_t basic, const theory::TLaw& law, std::uint16_t count) {
  const double critical = theory::KolmogorovCriticalValue(count, 0.05);
  const double share = law.Type == dftHarmonic ? 2.0 : 0.5;
  return share * critical + SinglePrecisionShare(program::FittedRange(basic, law, count), count);
}

// The three basic quantities' series of one experiment, made as explore makes them, in tables
// that held a value no series can hold before.
std::array<instrum::PInstrument, 3> Series(const program::TExperimentSetup& experiment) {
  const program::TScenarioSetup scenario = program::ScenarioOf(experiment);
  const support::TClockReadingScope seeded(experiment.Clock);
  std::array<instrum::PInstrument, 3> series;
  for (std::size_t basic = 0; basic < series.size(); ++basic) {
    series[basic] = instrum::TInstrument::Init(experiment.Count, "x");
    for (std::uint16_t j = 1; j <= experiment.Count; ++j) series[basic]->SetMeasure(j, kLeftOver);
    scenario.Simulate(basic, *series[basic]);
  }
  return series;
}

// The instrument holds the law the theory names: its type and parameters, and its density.
void ExpectSameLaw(const instrum::TInstrument& Obj, const theory::TLaw& law) {
  EXPECT_EQ(Obj.DistributeFunctionType(), law.Type);
  const theory::TSupport support = theory::Support(law);
  const double mean = theory::Mean(law);
  const double sigma = theory::Sigma(law);
  for (const double z : {-1.3, -0.4, 0.0, 0.7, 1.1}) {
    const double x = std::clamp(mean + z * sigma, support.Lower, support.Upper);
    const double own = Obj.AnyFunc(static_cast<float>(x));
    EXPECT_NEAR(own, theory::Density(law, static_cast<float>(x)), 3e-6 * own + 1e-30) << x;
  }
}

struct TTally {
  std::vector<double> independent_levels;  // P(D_n <= D) by the Kolmogorov law, per series
  double worst_stratified = 0.0;           // D over its bound
};

// The Kolmogorov law's distribution function of D for n draws, with Stephens' finite-n form.
double KolmogorovLevel(double distance, int n) {
  const double root = std::sqrt(static_cast<double>(n));
  const double x = distance * (root + 0.12 + 0.11 / root);
  double sum = 0.0;
  for (int k = 1; k <= 100; ++k) sum += (k % 2 == 1 ? 1.0 : -1.0) * std::exp(-2.0 * k * k * x * x);
  return std::clamp(1.0 - 2.0 * sum, 0.0, 1.0);
}

void CheckExperiment(const program::TExperimentSetup& experiment, TTally& tally) {
  const bool independent = experiment.Sampling == TSampling::kIndependent;
  const std::array<instrum::PInstrument, 3> series = Series(experiment);
  for (std::size_t basic = 0; basic < series.size(); ++basic) {
    const theory::TLaw& law = experiment.Laws[basic];
    const support::TTimeOfDay& clock = experiment.Clock;
    SCOPED_TRACE(testing::Message()
                 << "quantity " << basic + 1 << ", law " << static_cast<int>(law.Type) << " ("
                 << law.A << ", " << law.B << "), N = " << experiment.Count
                 << (independent ? ", independent" : ", stratified") << ", clock "
                 << int{clock.Hours} << ":" << int{clock.Minutes} << ":" << int{clock.Seconds}
                 << "." << int{clock.Hundredths});
    const std::span<const float> values = series[basic]->Measures();
    const TBounds bounds = BoundsOf(law);
    const auto [lowest, highest] = std::minmax_element(values.begin(), values.end());
    EXPECT_GE(*lowest, bounds.lowest);
    EXPECT_LE(*highest, bounds.highest);
    EXPECT_EQ(std::count(values.begin(), values.end(), kLeftOver), 0);
    ExpectSameLaw(*series[basic], law);
    const double distance = theory::KolmogorovDistance(values, theory::TDistribution::Of(law));
    if (independent) {
      tally.independent_levels.push_back(KolmogorovLevel(distance, experiment.Count));
    } else {
      const double bound = StratifiedBound(basic, law, experiment.Count);
      EXPECT_LT(distance, bound);
      tally.worst_stratified = std::max(tally.worst_stratified, distance / bound);
    }
  }
}

void CheckLaw(instrum::TDistributeFunctionType type, TTally& tally) {
  std::array<std::vector<TQuantityLaw>, 3> spreads;
  std::size_t rows = 0;
  for (std::size_t basic = 0; basic < 3; ++basic) {
    spreads[basic] = SpreadsOf(basic, type);
    rows = std::max(rows, spreads[basic].size());
  }
  support::TTimeOfDay clock = FirstClock(type);
  for (std::size_t row = 0; row < rows; ++row) {
    std::array<theory::TLaw, 3> laws;
    for (std::size_t basic = 0; basic < 3; ++basic) {
      laws[basic] = program::TheoryOf(spreads[basic][std::min(row, spreads[basic].size() - 1)]);
    }
    for (const std::uint16_t count : kCounts) {
      for (const TSampling sampling : {TSampling::kStratified, TSampling::kIndependent}) {
        clock = program::NextReading(clock);
        CheckExperiment({.Laws = laws,
                         .Count = count,
                         .Clock = clock,
                         .Sampling = sampling,
                         .Names = program::kDemonstrationNames},
                        tally);
      }
    }
  }
}

// The levels of independent series' distances are uniform on [0, 1]: their share beyond 0.95
// lies within a binomial 99.9 % band around 5 %, and their own Kolmogorov distance from the
// uniform law within its 0.1 % critical value (1.95 / sqrt(M)).
void ExpectKolmogorovLaw(std::vector<double> levels) {
  const double m = static_cast<double>(levels.size());
  const double beyond = static_cast<double>(
      std::count_if(levels.begin(), levels.end(), [](double p) { return p > 0.95; }));
  EXPECT_NEAR(beyond / m, 0.05, 3.3 * std::sqrt(0.05 * 0.95 / m));
  std::sort(levels.begin(), levels.end());
  double distance = 0.0;
  for (std::size_t i = 0; i < levels.size(); ++i) {
    distance = std::max({distance, (static_cast<double>(i) + 1.0) / m - levels[i],
                         levels[i] - static_cast<double>(i) / m});
  }
  EXPECT_LT(distance, 1.95 / std::sqrt(m));
  std::printf(
      "%zu independent series: %.1f %% beyond the 5 %% critical value, D of the levels "
      "%.4f\n",
      levels.size(), 100.0 * beyond / m, distance);
}

class ExploreTable : public testing::TestWithParam<instrum::TDistributeFunctionType> {};

TEST_P(ExploreTable, SeriesFollowTheLawTheyName) {
  TTally tally;
  CheckLaw(GetParam(), tally);
  std::printf("law %d: worst stratified D is %.2f of its bound\n", static_cast<int>(GetParam()),
              tally.worst_stratified);
  ExpectKolmogorovLaw(tally.independent_levels);
}

INSTANTIATE_TEST_SUITE_P(EveryLaw, ExploreTable,
                         testing::Values(dftGauss, dftRelay, dftMaxwell, dftHarmonic, dftSmooth,
                                         dftUser));

}  // namespace
