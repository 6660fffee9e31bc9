// The laws in closed form, and the product's distribution function by quadrature.
//
// A product W = X * T of independent X and T has the distribution function
//   F_W(w) = integral of f_X(x) * G(w, x) dx,  G(w, x) = P(x * T <= w),
// taken here over panels that cover X's law: Gauss-Legendre nodes on each panel after the
// substitution x = p + (q - p) (1 - cos(pi s)) / 2, which makes the edge singularities of the
// arcsine density and the square-root corners of bounded laws smooth in s. The panels are
// narrow against the factor's relative spread, so that G varies gently over each, and they are
// split where G has a corner: at 0 and where w / x meets an edge of a bounded factor law.
#include "instrum/theory.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <utility>

#include "support/bit_cast.h"
#include "support/extended.h"
#include "support/random.h"

namespace theory {
namespace {

using enum instrum::TDistributeFunctionType;

constexpr double kPi = std::numbers::pi;
constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr std::uint32_t kSignBit = 0x8000'0000u;

// The unbounded laws are integrated out to these multiples of their scale: the mass beyond is
// below 1e-14.
constexpr double kNormalReach = 8.0;
constexpr double kNormalPanel = 2.0;
constexpr double kScaleReach = 9.0;
constexpr double kScalePanel = 1.5;

// Gauss-Legendre nodes per panel.
constexpr int kNodes = 12;
// A panel spans at most this share of the factor's coefficient of variation, relative to its
// distance from 0, and a panel is split into no more pieces than this.
constexpr double kPanelShareOfSpread = 0.5;
constexpr int kMostPieces = 64;
// Points of the table a product's smooth distribution function is interpolated from.
constexpr std::size_t kTableSize = 1024;
// How far the interpolation may miss the integral in the middle of a cell of the table.
constexpr double kCellTolerance = 1e-7;
// The table spans the product's mean plus and minus this many standard deviations, or less.
constexpr double kTableReach = 8.0;
// Mass of a law that a panel towards 0 may leave out.
constexpr double kNegligibleMass = 1e-12;

double Square(double v) {
  return v * v;
}

double NormalCdf(double z) {
  return 0.5 * std::erfc(-z / std::numbers::sqrt2);
}

// The triangular law's parameters of each slot, read by the density functions below: the
// thread's own, so that series generated side by side on several threads never share them.
thread_local std::array<float, kTriangularSlots> triangular_half_width{1.0f, 1.0f, 1.0f};
thread_local std::array<float, kTriangularSlots> triangular_centre{1.0f, 1.0f, 1.0f};

template <int Slot>
float TriangularSlotDensity(float x) {
  const double h = triangular_half_width[Slot];
  const double d = std::fabs(static_cast<double>(x) - triangular_centre[Slot]);
  return d >= h ? 0.0f : support::Stored((h - d) / (h * h));
}

constexpr std::array<instrum::TUserDistributeFunction, kTriangularSlots> kTriangularDensities{
    TriangularSlotDensity<0>, TriangularSlotDensity<1>, TriangularSlotDensity<2>};

// Nodes and weights of the kNodes-point Gauss-Legendre rule on [0, 1], after the cosine
// substitution: x = (1 - cos(pi s)) / 2, the weight carrying dx/ds.
struct TUnitRule {
  std::array<double, kNodes> x{};
  std::array<double, kNodes> weight{};
};

TUnitRule MakeUnitRule() {
  TUnitRule rule;
  for (int i = 0; i < kNodes; ++i) {
    // Newton's method on the Legendre polynomial from the usual first guess.
    double z = std::cos(kPi * (i + 0.75) / (kNodes + 0.5));
    double derivative = 1.0;
    for (int iteration = 0; iteration < 100; ++iteration) {
      double p0 = 1.0;
      double p1 = 0.0;
      for (int k = 1; k <= kNodes; ++k) {
        const double p2 = p1;
        p1 = p0;
        p0 = ((2.0 * k - 1.0) * z * p1 - (k - 1.0) * p2) / k;
      }
      derivative = kNodes * (z * p0 - p1) / (z * z - 1.0);
      const double step = p0 / derivative;
      z -= step;
      if (std::fabs(step) < 1e-15) break;
    }
    const double s = (1.0 - z) / 2.0;
    const double gauss_weight = 1.0 / ((1.0 - z * z) * derivative * derivative);
    const auto at = static_cast<std::size_t>(i);
    rule.x[at] = (1.0 - std::cos(kPi * s)) / 2.0;
    rule.weight[at] = gauss_weight * kPi / 2.0 * std::sin(kPi * s);
  }
  return rule;
}

const TUnitRule& UnitRule() {
  static const TUnitRule rule = MakeUnitRule();
  return rule;
}

// Where the distribution function of the law has a corner or an edge (bounded laws only).
std::vector<double> Corners(const TLaw& law) {
  switch (law.Type) {
    case dftHarmonic:
    case dftUser:
      return {law.B - law.A, law.B, law.B + law.A};
    case dftSmooth:
      return {law.A, law.B};
    default:
      return {};
  }
}

// The points that divide the law's (effective) support into panels on which its density is
// smooth, in increasing order.
std::vector<double> PanelPoints(const TLaw& law) {
  std::vector<double> points;
  const auto steps = [&points](double from, double step, double to) {
    for (double x = from; x < to + step / 2; x += step) points.push_back(x);
  };
  switch (law.Type) {
    case dftGauss:
      steps(law.B - kNormalReach * law.A, kNormalPanel * law.A, law.B + kNormalReach * law.A);
      break;
    case dftRelay:
    case dftMaxwell:
      steps(0.0, kScalePanel * law.A, kScaleReach * law.A);
      break;
    default:
      return Corners(law);
  }
  return points;
}

bool SmoothCdf(const TLaw& law) {
  return Corners(law).empty();
}

void InsertPoint(std::vector<double>& points, double x) {
  if (!(x > points.front() && x < points.back())) return;
  points.insert(std::upper_bound(points.begin(), points.end(), x), x);
}

// Splits the panel that holds x at x, and divides the wider of its two parts in doubling steps
// away from x, each step as wide as the narrower part: where x falls just short of the panel's
// end, that end (an edge of the part's density) lies just beyond the wider part, whose nodes
// would otherwise meet its singularity or corner at a small fraction of their spacing.
void InsertGraded(std::vector<double>& points, double x) {
  if (!(x > points.front() && x < points.back())) return;
  const auto after = std::upper_bound(points.begin(), points.end(), x);
  const double p = *(after - 1);
  const double q = *after;
  const double narrow = std::min(x - p, q - x);
  const double side = x - p > q - x ? -1.0 : 1.0;
  std::vector<double> added{x};
  for (double step = narrow; step < std::max(x - p, q - x) / 2.0 && added.size() < kMostPieces;
       step *= 2.0) {
    added.push_back(added.back() + side * step);
  }
  std::sort(added.begin(), added.end());
  points.insert(after, added.begin(), added.end());
}

// The points of a panel [p, q] with one end at 0, halving towards 0 for as long as the law has
// mass to speak of there: the factor's distribution function of w / x changes over a constant
// ratio of x, which such a panel covers infinitely often.
void AppendHalvings(const TLaw& law, double p, double q, std::vector<double>& refined) {
  const double far = p == 0.0 ? q : p;
  std::vector<double> near_to_far{far};
  for (int k = 1; k <= kMostPieces; ++k) {
    const double x = far / std::ldexp(1.0, k);
    if (std::fabs(Cdf(law, x) - Cdf(law, 0.0)) < kNegligibleMass) break;
    near_to_far.push_back(x);
  }
  near_to_far.push_back(0.0);
  if (p == 0.0) std::reverse(near_to_far.begin(), near_to_far.end());
  refined.insert(refined.end(), near_to_far.begin(), near_to_far.end() - 1);
}

// Splits every panel (none spans 0) so that each piece spans at most `relative` of its distance
// from 0: in equal ratios, so that a panel from near 0 to far from it is divided finely where it
// is near.
std::vector<double> Refined(const TLaw& law, const std::vector<double>& points, double relative) {
  std::vector<double> refined;
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    const double p = points[i];
    const double q = points[i + 1];
    if (p == 0.0 || q == 0.0) {
      AppendHalvings(law, p, q, refined);
      continue;
    }
    const double ratio = q / p;
    const double share = std::log(std::max(ratio, 1.0 / ratio)) / std::log1p(relative);
    const int pieces = std::clamp(static_cast<int>(std::ceil(share)), 1, kMostPieces);
    for (int k = 0; k < pieces; ++k)
      refined.push_back(p * std::pow(ratio, static_cast<double>(k) / pieces));
  }
  if (!points.empty()) refined.push_back(points.back());
  return refined;
}

// Calls visit(x, weight) for the quadrature nodes of `law` over the panels between `points`,
// the weight including the law's density.
template <typename Visit>
void ForEachNode(const TLaw& law, const std::vector<double>& points, Visit visit) {
  const TUnitRule& rule = UnitRule();
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    const double width = points[i + 1] - points[i];
    for (std::size_t k = 0; k < rule.x.size(); ++k) {
      const double x = points[i] + width * rule.x[k];
      visit(x, width * rule.weight[k] * Density(law, x));
    }
  }
}

// P(x * T <= w) for a law T with the distribution function `cdf`.
template <typename DistributionFunction>
double ProductBelow(DistributionFunction cdf, double w, double x) {
  if (x > 0.0) return cdf(w / x);
  if (x < 0.0) return 1.0 - cdf(w / x);
  return w >= 0.0 ? 1.0 : 0.0;
}

double ProductBelow(const TLaw& factor, double w, double x) {
  return ProductBelow([&factor](double y) { return Cdf(factor, y); }, w, x);
}

double CoefficientOfVariation(const TLaw& law) {
  const double mean = std::fabs(Mean(law));
  return mean > 0.0 ? Sigma(law) / mean : 1.0;
}

// The panel points of a part of a product, before the corners that depend on w.
std::vector<double> ProductPanels(const TLaw& part, const TLaw& factor) {
  std::vector<double> points = PanelPoints(part);
  InsertPoint(points, 0.0);
  return Refined(part, points, kPanelShareOfSpread * CoefficientOfVariation(factor));
}

// The inverse of a law's distribution function by Newton's method, kept inside a bracket that
// halves whenever a step would leave it.
double InvertCdf(const TLaw& law, double u, double lo, double hi, double x) {
  for (int iteration = 0; iteration < 200; ++iteration) {
    const double below = Cdf(law, x) - u;
    if (below > 0.0)
      hi = x;
    else
      lo = x;
    const double density = Density(law, x);
    double next = density > 0.0 ? x - below / density : (lo + hi) / 2.0;
    if (!(next > lo && next < hi)) next = (lo + hi) / 2.0;
    if (std::fabs(next - x) <= 1e-14 * std::max(1.0, std::fabs(x))) return next;
    x = next;
  }
  return x;
}

// A law's width parameter: the normal law's sigma, the Rayleigh and Maxwell laws' scale, the
// half-width of the bounded laws.
double Width(const TLaw& law) {
  return law.Type == dftSmooth ? (law.B - law.A) / 2.0 : law.A;
}

// That width per unit of the law's standard deviation.
double WidthPerSigma(instrum::TDistributeFunctionType type) {
  switch (type) {
    case dftGauss:
      return 1.0;
    case dftRelay:
      return 1.0 / std::sqrt((4.0 - kPi) / 2.0);
    case dftMaxwell:
      return 1.0 / std::sqrt((3.0 * kPi - 8.0) / kPi);
    case dftHarmonic:
      return std::numbers::sqrt2;
    case dftSmooth:
      return std::sqrt(3.0);
    case dftUser:
      return std::sqrt(6.0);
    default:
      return 0.0;
  }
}

// A float's bits as a key whose unsigned order is the floats' order: the sign bit set for a
// value of positive sign, every bit inverted for one of negative sign.
std::uint32_t OrderKey(float v) {
  const auto bits = support::BitCast<std::uint32_t>(v);
  return (bits & kSignBit) != 0 ? ~bits : bits | kSignBit;
}

float FromOrderKey(std::uint32_t key) {
  return support::BitCast<float>((key & kSignBit) != 0 ? key & ~kSignBit : ~key);
}

// The values in ascending order (values that are not numbers have none, and there are none), by
// a radix sort of their order keys, 11 bits a pass: as a comparison sort orders them, apart from
// the order of -0 and 0, which no distribution function tells apart, in linear time.
std::vector<float> Ascending(std::span<const float> values) {
  constexpr int kDigitBits = 11;
  constexpr std::uint32_t kDigits = 1u << kDigitBits;
  std::vector<std::uint32_t> keys(values.size()), spare(values.size());
  std::transform(values.begin(), values.end(), keys.begin(), OrderKey);
  for (int shift = 0; shift < 32; shift += kDigitBits) {
    std::array<std::uint32_t, kDigits> starts{};
    for (const std::uint32_t key : keys) ++starts[(key >> shift) & (kDigits - 1)];
    std::uint32_t start = 0;
    for (std::uint32_t& digit_start : starts) start += std::exchange(digit_start, start);
    for (const std::uint32_t key : keys) spare[starts[(key >> shift) & (kDigits - 1)]++] = key;
    keys.swap(spare);
  }
  std::vector<float> sorted(keys.size());
  std::transform(keys.begin(), keys.end(), sorted.begin(), FromOrderKey);
  return sorted;
}

}  // namespace

double Mean(const TLaw& law) {
  switch (law.Type) {
    case dftGauss:
      return law.B;
    case dftRelay:
      return law.A * std::sqrt(kPi / 2.0);
    case dftMaxwell:
      return 2.0 * law.A * std::sqrt(2.0 / kPi);
    case dftHarmonic:
    case dftUser:
      return law.B;
    case dftSmooth:
      return (law.A + law.B) / 2.0;
    default:
      return 0.0;
  }
}

double Sigma(const TLaw& law) {
  const double per_sigma = WidthPerSigma(law.Type);
  return per_sigma > 0.0 ? Width(law) / per_sigma : 0.0;
}

TLaw LawWith(instrum::TDistributeFunctionType type, double mean, double sigma) {
  const double width = sigma * WidthPerSigma(type);
  // The parameters as the instrument keeps them: singles.
  float a = 0.0f;
  float b = 0.0f;
  switch (type) {
    case dftRelay:
    case dftMaxwell:
      a = support::Stored(width);
      break;
    case dftSmooth:
      a = support::Stored(mean - width);
      b = support::Stored(mean + width);
      break;
    default:
      a = support::Stored(width);
      b = support::Stored(mean);
      break;
  }
  return {type, a, b};
}

TSupport Support(const TLaw& law) {
  switch (law.Type) {
    case dftRelay:
    case dftMaxwell:
      return {0.0, kInfinity};
    case dftHarmonic:
    case dftUser:
      return {law.B - law.A, law.B + law.A};
    case dftSmooth:
      return {law.A, law.B};
    default:
      return {-kInfinity, kInfinity};
  }
}

bool Settable(const TLaw& law) {
  if (!std::isfinite(law.A) || !std::isfinite(law.B)) return false;
  switch (law.Type) {
    case dftGauss:
      return law.A > 0.0 && law.B > 0.0;
    case dftRelay:
    case dftMaxwell:
      return law.A > 0.0;
    case dftHarmonic:
      return law.A > 0.0 && law.B > 0.0 && law.A <= law.B;
    case dftSmooth:
      return law.A >= 0.0 && law.B > law.A;
    case dftUser:
      return law.A > 0.0 && law.A <= law.B;
    default:
      return false;
  }
}

void GiveLaw(instrum::TInstrument& Obj, const TLaw& law, int slot) {
  Obj.SetDistributeFunctionType(law.Type);
  const auto a = static_cast<float>(law.A);
  const auto b = static_cast<float>(law.B);
  switch (law.Type) {
    case dftGauss:
      Obj.SetGaussCenterValue(b);
      Obj.SetGaussSigma(a);
      break;
    case dftRelay:
      Obj.SetRelayLightSpeed(a);
      break;
    case dftMaxwell:
      Obj.SetMaxwellLightSpeed(a);
      break;
    case dftHarmonic:
      Obj.SetHarmonicCenterValue(b);
      Obj.SetHarmonicDeflection(a);
      break;
    case dftSmooth:
      Obj.SetSmoothLeftSide(a);
      Obj.SetSmoothRightSide(b);
      break;
    case dftUser:
      Obj.SetUserFunction(TriangularDensity(slot, a, b));
      break;
    case dftUnknown:
      break;
  }
}

double Density(const TLaw& law, double x) {
  switch (law.Type) {
    case dftGauss:
      return std::exp(-Square((x - law.B) / law.A) / 2.0) / (law.A * std::sqrt(2.0 * kPi));
    case dftRelay:
      return x < 0.0 ? 0.0 : x / Square(law.A) * std::exp(-Square(x / law.A) / 2.0);
    case dftMaxwell:
      return x < 0.0 ? 0.0
                     : std::sqrt(2.0 / kPi) * Square(x) / (law.A * Square(law.A)) *
                           std::exp(-Square(x / law.A) / 2.0);
    case dftHarmonic: {
      const double d = std::fabs(x - law.B);
      return d >= law.A ? 0.0 : 1.0 / (kPi * std::sqrt((law.A - d) * (law.A + d)));
    }
    case dftSmooth:
      return x < law.A || x > law.B ? 0.0 : 1.0 / (law.B - law.A);
    case dftUser: {
      const double d = std::fabs(x - law.B);
      return d >= law.A ? 0.0 : (law.A - d) / Square(law.A);
    }
    default:
      return 0.0;
  }
}

double Cdf(const TLaw& law, double x) {
  switch (law.Type) {
    case dftGauss:
      return NormalCdf((x - law.B) / law.A);
    case dftRelay:
      return x <= 0.0 ? 0.0 : -std::expm1(-Square(x / law.A) / 2.0);
    case dftMaxwell: {
      if (x <= 0.0) return 0.0;
      const double z = x / law.A;
      return std::erf(z / std::numbers::sqrt2) -
             std::sqrt(2.0 / kPi) * z * std::exp(-Square(z) / 2.0);
    }
    case dftHarmonic: {
      const double z = (x - law.B) / law.A;
      if (z <= -1.0) return 0.0;
      if (z >= 1.0) return 1.0;
      return 0.5 + std::asin(z) / kPi;
    }
    case dftSmooth:
      return std::clamp((x - law.A) / (law.B - law.A), 0.0, 1.0);
    case dftUser: {
      const double z = (x - law.B) / law.A;
      if (z <= -1.0) return 0.0;
      if (z >= 1.0) return 1.0;
      return z <= 0.0 ? Square(1.0 + z) / 2.0 : 1.0 - Square(1.0 - z) / 2.0;
    }
    default:
      return 0.0;
  }
}

double Quantile(const TLaw& law, double u) {
  u = std::clamp(u, 0.0, 1.0);
  switch (law.Type) {
    case dftGauss: {
      if (u == 0.0) return -kInfinity;
      if (u == 1.0) return kInfinity;
      const double reach = 40.0 * law.A;
      return InvertCdf(law, u, law.B - reach, law.B + reach, law.B);
    }
    case dftRelay:
      if (u == 1.0) return kInfinity;
      return law.A * std::sqrt(-2.0 * std::log1p(-u));
    case dftMaxwell:
      if (u == 1.0) return kInfinity;
      return InvertCdf(law, u, 0.0, 40.0 * law.A, Mean(law));
    case dftHarmonic:
      return law.B - law.A * std::cos(kPi * u);
    case dftSmooth:
      return law.A + (law.B - law.A) * u;
    case dftUser:
      return u <= 0.5 ? law.B - law.A + law.A * std::sqrt(2.0 * u)
                      : law.B + law.A - law.A * std::sqrt(2.0 * (1.0 - u));
    default:
      return 0.0;
  }
}

instrum::TUserDistributeFunction TriangularDensity(int slot, float half_width, float centre) {
  const auto at = static_cast<std::size_t>(std::clamp(slot, 0, kTriangularSlots - 1));
  triangular_half_width[at] = half_width;
  triangular_centre[at] = centre;
  return kTriangularDensities[at];
}

// ---- Distributions of the quantities -----------------------------------------------------------

TDistribution TDistribution::Of(const TLaw& law) {
  return Mixture({law});
}

TDistribution TDistribution::Mixture(std::vector<TLaw> parts) {
  TDistribution distribution;
  distribution.parts_ = std::move(parts);
  return distribution;
}

TDistribution TDistribution::Times(const TLaw& factor) const {
  TDistribution product = *this;
  product.has_factor_ = true;
  product.factor_ = factor;
  const bool smooth = SmoothCdf(factor);
  // The integral goes over the law of least relative spread: the other one's distribution
  // function at w / x then changes over many of its panels rather than within one.
  product.narrowest_part_ = parts_.front();
  for (const TLaw& part : parts_) {
    if (CoefficientOfVariation(part) < CoefficientOfVariation(product.narrowest_part_)) {
      product.narrowest_part_ = part;
    }
  }
  product.over_factor_ =
      CoefficientOfVariation(factor) < CoefficientOfVariation(product.narrowest_part_);
  const double share = 1.0 / static_cast<double>(parts_.size());
  double low = kInfinity;
  double high = -kInfinity;
  const std::vector<double> factor_reach = PanelPoints(factor);
  for (const TLaw& part : parts_) {
    if (smooth && !product.over_factor_) {
      ForEachNode(part, ProductPanels(part, factor), [&](double x, double weight) {
        product.node_x_.push_back(x);
        product.node_weight_.push_back(weight * share);
      });
    }
    const std::vector<double> reach = PanelPoints(part);
    for (const double x : {reach.front(), reach.back()}) {
      for (const double t : {factor_reach.front(), factor_reach.back()}) {
        low = std::min(low, x * t);
        high = std::max(high, x * t);
      }
    }
  }
  // Beyond the table the integral is taken at x itself, so the table need only span the bulk.
  low = std::max(low, product.Mean() - kTableReach * product.Sigma());
  high = std::min(high, product.Mean() + kTableReach * product.Sigma());
  product.table_from_ = low;
  product.table_step_ = (high - low) / (kTableSize - 1);
  for (std::size_t k = 0; k < kTableSize; ++k) {
    product.table_.push_back(
        product.IntegratedCdf(low + product.table_step_ * static_cast<double>(k)));
  }
  // A factor with corners gives the product corners too, and so does a part whose support ends
  // at or near 0 (its edge times any factor value lies there): the cells where the
  // interpolation misses the integral at their middle take the integral itself.
  product.exact_cells_.assign(kTableSize, false);
  for (std::size_t k = 1; k + 2 < kTableSize; ++k) {
    const double middle = low + product.table_step_ * (static_cast<double>(k) + 0.5);
    product.exact_cells_[k] =
        std::fabs(product.Interpolated(k, 0.5) - product.IntegratedCdf(middle)) > kCellTolerance;
  }
  return product;
}

double TDistribution::Mean() const {
  double mean = 0.0;
  for (const TLaw& part : parts_) mean += theory::Mean(part);
  mean /= static_cast<double>(parts_.size());
  return has_factor_ ? mean * theory::Mean(factor_) : mean;
}

double TDistribution::Sigma() const {
  double second = 0.0;
  for (const TLaw& part : parts_) {
    second += Square(theory::Sigma(part)) + Square(theory::Mean(part));
  }
  second /= static_cast<double>(parts_.size());
  if (has_factor_) second *= Square(theory::Sigma(factor_)) + Square(theory::Mean(factor_));
  return std::sqrt(std::max(0.0, second - Square(Mean())));
}

double TDistribution::MixtureCdf(double x) const {
  double below = 0.0;
  for (const TLaw& part : parts_) below += theory::Cdf(part, x);
  return below / static_cast<double>(parts_.size());
}

double TDistribution::Cdf(double x) const {
  if (!has_factor_) return MixtureCdf(x);
  const double position = (x - table_from_) / table_step_;
  if (table_.empty() || !(position >= 1.0 && position < kTableSize - 2.0)) return IntegratedCdf(x);
  const auto k = static_cast<std::size_t>(position);
  if (exact_cells_[k]) return IntegratedCdf(x);
  return std::clamp(Interpolated(k, position - static_cast<double>(k)), 0.0, 1.0);
}

// Cubic interpolation through the four table points around cell k, at t of the way through it.
double TDistribution::Interpolated(std::size_t k, double t) const {
  const double y0 = table_[k - 1], y1 = table_[k], y2 = table_[k + 1], y3 = table_[k + 2];
  return y1 + t * (-y0 / 3.0 - y1 / 2.0 + y2 - y3 / 6.0 +
                   t * ((y0 + y2) / 2.0 - y1 + t * ((y3 - y0) / 6.0 + (y1 - y2) / 2.0)));
}

double TDistribution::IntegratedCdf(double x) const {
  if (over_factor_) return IntegratedOverFactor(x);
  const double share = 1.0 / static_cast<double>(parts_.size());
  double below = 0.0;
  if (!node_x_.empty()) {
    for (std::size_t i = 0; i < node_x_.size(); ++i) {
      below += node_weight_[i] * ProductBelow(factor_, x, node_x_[i]);
    }
    return std::clamp(below, 0.0, 1.0);
  }
  for (const TLaw& part : parts_) {
    std::vector<double> points = ProductPanels(part, factor_);
    for (const double corner : Corners(factor_)) {
      if (corner != 0.0) InsertGraded(points, x / corner);
    }
    ForEachNode(part, points, [&](double at, double weight) {
      below += weight * share * ProductBelow(factor_, x, at);
    });
  }
  return std::clamp(below, 0.0, 1.0);
}

// The other order of integration: over the factor's density, with the mixture's distribution
// function at x / t, whose corners fall where x / t meets a corner of a part.
double TDistribution::IntegratedOverFactor(double x) const {
  std::vector<double> points = ProductPanels(factor_, narrowest_part_);
  for (const TLaw& part : parts_) {
    for (const double corner : Corners(part)) {
      if (corner != 0.0) InsertGraded(points, x / corner);
    }
  }
  double below = 0.0;
  const auto mixture = [this](double y) { return MixtureCdf(y); };
  ForEachNode(factor_, points,
              [&](double t, double weight) { below += weight * ProductBelow(mixture, x, t); });
  return std::clamp(below, 0.0, 1.0);
}

void DrawIndependent(instrum::TInstrument& instrument, const TLaw& law) {
  // Half a step of RandomFraction, 2^-33: each draw stands for the middle of its step.
  constexpr double kHalfStep = 0x1p-33;
  const double below = Cdf(law, 0.0);
  const std::uint16_t n = instrum::CountOf(instrument);
  for (std::uint32_t i = 1; i <= n; ++i) {
    const double u = support::RandomFractionAsDouble() + kHalfStep;
    const double x = Quantile(law, below + u * (1.0 - below));
    instrument.SetMeasure(static_cast<std::uint16_t>(i), support::Stored(x));
  }
}

TLargestGap LargestGap(std::span<const float> values, const TDistribution& distribution) {
  const std::vector<float> sorted = Ascending(values);
  const double n = static_cast<double>(sorted.size());
  TLargestGap gap;
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    const double F = distribution.Cdf(sorted[i]);
    const double after = static_cast<double>(i + 1) / n;
    const double before = static_cast<double>(i) / n;
    if (after - F > gap.Distance) gap = {after - F, sorted[i], after};
    if (F - before > gap.Distance) gap = {F - before, sorted[i], before};
  }
  return gap;
}

double KolmogorovDistance(std::span<const float> values, const TDistribution& distribution) {
  return LargestGap(values, distribution).Distance;
}

double KolmogorovQuantile(double p) {
  // P(sqrt(n) D <= x) -> 1 - 2 sum over k >= 1 of (-1)^(k-1) exp(-2 k^2 x^2), whose terms fall
  // fast: from x = 0.2 on, the 25th is below 1e-17.
  const auto limit = [](double x) {
    double sum = 0.0;
    for (int k = 1; k <= 25; ++k) {
      sum += (k % 2 == 1 ? 1.0 : -1.0) * std::exp(-2.0 * k * k * x * x);
    }
    return 1.0 - 2.0 * sum;
  };
  double lo = 0.2;
  double hi = 5.0;
  for (int iteration = 0; iteration < 60; ++iteration) {
    const double middle = (lo + hi) / 2.0;
    (limit(middle) < p ? lo : hi) = middle;
  }
  return (lo + hi) / 2.0;
}

double KolmogorovCriticalValue(int n, double level) {
  const double root = std::sqrt(static_cast<double>(n));
  return KolmogorovQuantile(1.0 - level) / (root + 0.12 + 0.11 / root);
}

}  // namespace theory
