// A reference integrator for the tests, independent of the one the theory uses: double-exponential
// (tanh-sinh) quadrature, which copes with the arcsine density's singular edges and the corners
// of bounded laws when they lie on the ends of the pieces.
#pragma once

#include <cmath>
#include <numbers>
#include <vector>

namespace theory_test {

// The integral of f over [a, b].
template <typename F>
double TanhSinh(F f, double a, double b) {
  constexpr double kStep = 1.0 / 64.0;
  constexpr int kSteps = 6 * 64;
  const double half = (b - a) / 2.0;
  double sum = f(a + half) * std::numbers::pi / 2.0;
  for (int k = 1; k <= kSteps; ++k) {
    const double t = k * kStep;
    const double u = std::numbers::pi / 2.0 * std::sinh(t);
    const double weight = std::numbers::pi / 2.0 * std::cosh(t) / (std::cosh(u) * std::cosh(u));
    const double offset = (b - a) / (1.0 + std::exp(2.0 * u));
    if (!(offset > 0.0) || weight == 0.0) break;
    sum += weight * (f(a + offset) + f(b - offset));
  }
  return sum * kStep * half;
}

// The integral of f over the pieces between consecutive points.
template <typename F>
double Integrate(F f, const std::vector<double>& points) {
  double sum = 0.0;
  for (std::size_t i = 0; i + 1 < points.size(); ++i) sum += TanhSinh(f, points[i], points[i + 1]);
  return sum;
}

}  // namespace theory_test
