#include "inference/propagation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <utility>

#include "support/random.h"

namespace inference {
namespace {

double Square(double v) {
  return v * v;
}

TEstimate EstimateOf(const theory::TLaw& law) {
  return {theory::Mean(law), theory::Sigma(law)};
}

// A draw of the random source at the middle of its step: in (0, 1), never at either end.
double MiddleOfDraw() {
  constexpr double kHalfStep = 0x1p-33;
  return static_cast<double>(static_cast<long double>(support::RandomFraction())) + kHalfStep;
}

// The order of doubles as unsigned keys: negative values reversed below the positive ones.
std::uint64_t SortKey(double v) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &v, sizeof bits);
  constexpr std::uint64_t kSign = std::uint64_t{1} << 63;
  return (bits & kSign) != 0 ? ~bits : bits | kSign;
}

// The 1-based r-th smallest value.
double OrderStatistic(const std::vector<double>& sorted, std::uint64_t r) {
  return sorted[Place(r - 1)];
}

}  // namespace

double TGumPropagation::Uncertainty() const {
  return std::sqrt(Square(FirstOrder) + SecondOrder);
}

TGumPropagation GumProduct(const TEstimate& x1, const TEstimate& x2) {
  const double first = Square(x2.Value * x1.Uncertainty) + Square(x1.Value * x2.Uncertainty);
  return {x1.Value * x2.Value, std::sqrt(first), Square(x1.Uncertainty * x2.Uncertainty)};
}

TGumPropagation GumPooled(const TEstimate& d1, const TEstimate& d2) {
  const double inputs = Square(d1.Uncertainty) + Square(d2.Uncertainty);
  const double pick = Square(d1.Value - d2.Value);
  return {(d1.Value + d2.Value) / 2.0, std::sqrt((inputs + pick) / 4.0), inputs / 4.0};
}

TGumOfPart GumOfPart(const std::array<theory::TLaw, 3>& basic) {
  const TGumPropagation pooled = GumPooled(EstimateOf(basic[0]), EstimateOf(basic[1]));
  return {pooled, GumProduct({pooled.Estimate, pooled.Uncertainty()}, EstimateOf(basic[2]))};
}

void SortValues(std::vector<double>& values) {
  // Six passes of 11 bits (the last of 9), least significant first, with the counts of every
  // pass taken in one read; a pass whose digit is the same for every value (the sign and the
  // exponent's high bits, as a rule) is left out.
  constexpr int kDigitBits = 11;
  constexpr std::size_t kPasses = (64 + kDigitBits - 1) / kDigitBits;
  constexpr std::size_t kBuckets = std::size_t{1} << kDigitBits;
  const auto digit = [](std::uint64_t key, std::size_t pass) {
    return static_cast<std::size_t>((key >> (pass * kDigitBits)) & (kBuckets - 1));
  };
  std::vector<std::uint64_t> keys(values.size()), other(values.size());
  std::transform(values.begin(), values.end(), keys.begin(), SortKey);
  std::vector<std::array<std::size_t, kBuckets>> starts(kPasses);
  for (const std::uint64_t key : keys) {
    for (std::size_t pass = 0; pass < kPasses; ++pass) ++starts[pass][digit(key, pass)];
  }
  for (std::size_t pass = 0; pass < kPasses; ++pass) {
    std::array<std::size_t, kBuckets>& start = starts[pass];
    if (keys.empty() || start[digit(keys[0], pass)] == keys.size()) continue;
    std::size_t first = 0;
    for (std::size_t& bucket : start) first += std::exchange(bucket, first);
    for (const std::uint64_t key : keys) other[start[digit(key, pass)]++] = key;
    keys.swap(other);
  }
  constexpr std::uint64_t kSign = std::uint64_t{1} << 63;
  std::transform(keys.begin(), keys.end(), values.begin(), [](std::uint64_t key) {
    const std::uint64_t bits = (key & kSign) != 0 ? key & ~kSign : ~key;
    double v = 0.0;
    std::memcpy(&v, &bits, sizeof v);
    return v;
  });
}

TMonteCarloOutput Summarise(std::vector<double> values) {
  TMonteCarloOutput out;
  const auto M = static_cast<std::uint64_t>(values.size());
  const double m = static_cast<double>(M);
  double sum = 0.0;
  for (const double v : values) sum += v;
  out.Estimate = sum / m;
  double m2 = 0.0, m3 = 0.0, m4 = 0.0;
  for (const double v : values) {
    const double d = v - out.Estimate;
    const double d2 = d * d;
    m2 += d2;
    m3 += d2 * d;
    m4 += d2 * d2;
  }
  out.Uncertainty = std::sqrt(m2 / (m - 1.0));
  m2 /= m;
  m3 /= m;
  m4 /= m;
  out.Skewness = m2 > 0.0 ? m3 / (m2 * std::sqrt(m2)) : 0.0;
  out.ExcessKurtosis = m2 > 0.0 ? m4 / (m2 * m2) - 3.0 : 0.0;
  SortValues(values);
  // JCGM 101, 7.7: q values make an interval; the symmetric one starts at r = (M - q) / 2, or the
  // integer part of (M - q + 1) / 2; the shortest at the r that makes y(r + q) - y(r) least.
  const double pM = kCoverage * m;
  // Too few values for a whole interval inside the ends give the widest there is.
  const auto q = std::min<std::uint64_t>(
      M - 1, static_cast<std::uint64_t>(std::floor(pM) == pM ? pM : std::floor(pM + 0.5)));
  const std::uint64_t r = std::max<std::uint64_t>(1, (M - q + 1) / 2);
  out.Symmetric = {OrderStatistic(values, r), OrderStatistic(values, r + q)};
  std::uint64_t best = 1;
  for (std::uint64_t s = 2; s <= M - q; ++s) {
    const double width = OrderStatistic(values, s + q) - OrderStatistic(values, s);
    if (width < OrderStatistic(values, best + q) - OrderStatistic(values, best)) best = s;
  }
  out.Shortest = {OrderStatistic(values, best), OrderStatistic(values, best + q)};
  out.Sorted = std::move(values);
  return out;
}

std::optional<TMonteCarloOfPart> MonteCarloOfPart(const std::array<theory::TLaw, 3>& basic,
                                                  std::uint32_t seed, std::uint64_t trials,
                                                  const TRunOptions& options, const TWatch& watch) {
  constexpr std::uint64_t kDrawsPerTrial = 3;
  constexpr std::uint64_t kTrialsPerBlock = 1 << 14;
  std::vector<double> pooled(Place(trials)), weight(Place(trials));
  const auto block = [&](std::uint64_t first, std::uint64_t last) {
    const std::uint32_t saved = support::RandSeed;
    support::RandSeed = seed;
    support::SkipDraws(kDrawsPerTrial * first);
    for (std::uint64_t j = first; j < last; ++j) {
      const theory::TLaw& diameter = MiddleOfDraw() < 0.5 ? basic[0] : basic[1];
      const double d = theory::Quantile(diameter, MiddleOfDraw());
      const double t = theory::Quantile(basic[2], MiddleOfDraw());
      pooled[Place(j)] = d;
      weight[Place(j)] = d * t;
    }
    support::RandSeed = saved;
  };
  TRunOptions blocks = options;
  blocks.BlockJobs = kTrialsPerBlock;
  if (!RunJobs(trials, block, blocks, {}, watch)) return std::nullopt;
  // The two outputs are summarised side by side, each by one thread.
  std::array<std::vector<double>*, 2> outputs{&pooled, &weight};
  std::array<TMonteCarloOutput, 2> summaries;
  TRunOptions each = options;
  each.BlockJobs = 1;
  RunJobs(
      2,
      [&](std::uint64_t first, std::uint64_t) {
        summaries[Place(first)] = Summarise(std::move(*outputs[Place(first)]));
      },
      each);
  return TMonteCarloOfPart{trials, std::move(summaries[0]), std::move(summaries[1])};
}

}  // namespace inference
