// The laws themselves, beside the series simulated from them: each law's own mean, standard
// deviation, density, distribution function and inverse distribution function, in double
// precision and without the value range of the instrument; the equal-weight mixture of two laws
// (the pooled diameters) and the product of a mixture and a law taken as independent (the weight),
// whose distribution function is integrated numerically.
#pragma once

#include <span>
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

// Fills the instrument's table with independent draws from `law`: its inverse distribution
// function of RandomFraction, after seeding from the clock as a series generation does. A value
// below 0 (which a measurement cannot be) is stored as 0.
void DrawIndependent(instrum::TInstrument& instrument, const TLaw& law);

// The Kolmogorov distance between the empirical distribution function of `values` and the
// distribution's: the largest difference at any point, from either side of each step.
double KolmogorovDistance(std::span<const float> values, const TDistribution& distribution);

}  // namespace theory
