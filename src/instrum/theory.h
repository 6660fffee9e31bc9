// The laws themselves, beside the series simulated from them: each law's own mean, standard
// deviation, density, distribution function and inverse distribution function, in double
// precision and without the value range of the instrument; the equal-weight mixture of two laws
// (the pooled diameters) and the product of a mixture and a law taken as independent (the weight),
// whose distribution function is integrated numerically.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "instrum/instrum.h"

namespace theory {

// A law with its two parameters in the instrument's meaning of FA and FB (normal: sigma and
// centre; Rayleigh and Maxwell: the scale, B unused; arcsine: deflection and centre; uniform: left
// and right end). dftUser stands for the built-in symmetric triangular law, A its half-width and B
// its centre.
struct TLaw {
  instrum::TDistributeFunctionType Type = instrum::dftUnknown;
  double A = 0.0;
  double B = 0.0;

  bool operator==(const TLaw&) const = default;
};

double Mean(const TLaw& law);
double Sigma(const TLaw& law);

// The law of `type` with this mean and standard deviation, its parameters rounded to single
// precision as the instrument keeps them. The Rayleigh and Maxwell laws have one parameter: they
// take the standard deviation, and their mean follows from it.
TLaw LawWith(instrum::TDistributeFunctionType type, double mean, double sigma);

// Where the law's values lie: from Lower to Upper, either end infinite where the law has none.
struct TSupport {
  double Lower, Upper;
};
TSupport Support(const TLaw& law);

// Whether the instrument's setters take the law's parameters (and the triangular law stays at or
// above 0, as every measurement does).
bool Settable(const TLaw& law);

// Gives the instrument the law: its type, then its parameters through its own setters, centre
// before spread; the triangular law's density is kept in `slot` (see TriangularDensity). The
// value range is left to the caller.
void GiveLaw(instrum::TInstrument& Obj, const TLaw& law, int slot = 0);
double Density(const TLaw& law, double x);
double Cdf(const TLaw& law, double x);
// The x with Cdf(x) = u, for u in [0, 1]; the ends of an unbounded law give its +-infinity.
double Quantile(const TLaw& law, double u);

// The built-in triangular density, for instrum::TInstrument::SetUserFunction: slot 0 to 2 each
// keep their own half-width and centre, on the thread that set them.
inline constexpr int kTriangularSlots = 3;
instrum::TUserDistributeFunction TriangularDensity(int slot, float half_width, float centre);

// The distribution of a quantity: one law, the equal-weight mixture of several, or such a
// mixture times an independent factor law.
class TDistribution {
 public:
  static TDistribution Of(const TLaw& law);
  static TDistribution Mixture(std::vector<TLaw> parts);
  TDistribution Times(const TLaw& factor) const;

  double Mean() const;
  double Sigma() const;
  // The distribution function; for a product integrated numerically, to within 1e-6, and
  // interpolated from a table of integrated values made once, except where the interpolation
  // would miss (the corners that a factor with corners, or a part with an edge near 0, give the
  // product).
  double Cdf(double x) const;
  // For a product: the integral at x itself, without the table.
  double IntegratedCdf(double x) const;

 private:
  double Interpolated(std::size_t cell, double t) const;
  double MixtureCdf(double x) const;
  double IntegratedOverFactor(double x) const;

  std::vector<TLaw> parts_;
  bool has_factor_ = false;
  TLaw factor_;
  // A factor of less relative spread than every part is integrated over instead of the parts,
  // with panels as fine as the narrowest part needs.
  bool over_factor_ = false;
  TLaw narrowest_part_;
  // For a product with a smooth factor: the quadrature nodes of every part (value, and weight
  // times density), the same for every x, and the table of the distribution function at
  // `table_size` equally spaced points from table_from_ in steps of table_step_.
  std::vector<double> node_x_;
  std::vector<double> node_weight_;
  std::vector<double> table_;
  std::vector<bool> exact_cells_;  // cells not interpolated
  double table_from_ = 0.0;
  double table_step_ = 0.0;
};

// Fills the instrument's table with independent draws from `law`, continuing the random source's
// stream (the caller seeds it): each value is the inverse distribution function at the middle of
// the step of RandomFraction it draws, so never at an end of [0, 1]. A measurement is never below
// 0: the law is taken as restricted to values from 0 up, which changes nothing for a law that
// puts nothing below 0.
void DrawIndependent(instrum::TInstrument& instrument, const TLaw& law);

// The Kolmogorov distance between the empirical distribution function of `values` and the
// distribution's: the largest difference at any point, from either side of each step.
double KolmogorovDistance(std::span<const float> values, const TDistribution& distribution);

// The same with where it lies: the value At, and the empirical distribution function's share of
// the values there on the side of the gap (just below At when the law is above it, else at At).
struct TLargestGap {
  double Distance = 0.0;
  double At = 0.0;
  double EmpiricalShare = 0.0;
};
TLargestGap LargestGap(std::span<const float> values, const TDistribution& distribution);

// The x with P(sqrt(n) D <= x) = p in the limit of large n (the Kolmogorov distribution).
double KolmogorovQuantile(double p);

// The critical value of the Kolmogorov distance for `n` independent draws at `level` (0.05 for
// the 5 % test): the limit's quantile with Stephens' correction for finite n,
// K / (sqrt(n) + 0.12 + 0.11 / sqrt(n)). From n = 100 up it is within 3e-5 of the exact value.
double KolmogorovCriticalValue(int n, double level);

}  // namespace theory
