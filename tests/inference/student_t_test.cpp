// Student's t law against closed forms (1, 2, 3 and 4 degrees of freedom) and against a numerical
// integration of its density up to 15,999 degrees of freedom.
#include "inference/student_t.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>

#include "instrum/quadrature.h"

namespace {

using inference::StudentTCdf;
using inference::StudentTQuantile;

constexpr double kPi = std::numbers::pi;

// The integral of cos^(nu - 1) from 0 to `to`, by tanh-sinh quadrature in pieces narrow against
// the peak at 0, whose width is about 1 / sqrt(nu); beyond 30 widths nothing is left.
double CosinePowerIntegral(std::uint32_t nu, double to) {
  const double width = std::fmin(0.25, 0.5 / std::sqrt(nu));
  const double end = std::fmin(to, 60.0 * width);
  const auto power = [nu](double theta) { return std::pow(std::cos(theta), nu - 1.0); };
  double sum = 0.0;
  for (double from = 0.0; from < end; from += width) {
    sum += theory_test::TanhSinh(power, from, std::fmin(from + width, end));
  }
  return sum;
}

// P(0 <= T <= t), independently of the gamma function: with x = sqrt(nu) tan(theta) the density
// becomes proportional to cos^(nu - 1)(theta), and the half of the law above 0 ends at pi / 2.
double IntegratedFromZero(double t, std::uint32_t nu) {
  const double to = std::atan(t / std::sqrt(nu));
  return CosinePowerIntegral(nu, to) / (2.0 * CosinePowerIntegral(nu, kPi / 2.0));
}

TEST(StudentT, DistributionFunctionMatchesTheClosedForms) {
  for (const double t : {-30.0, -2.5, -1.0, -0.1, 0.0, 0.3, 1.0, 1.96, 4.0, 100.0}) {
    SCOPED_TRACE(t);
    EXPECT_NEAR(StudentTCdf(t, 1), 0.5 + std::atan(t) / kPi, 1e-15);
    EXPECT_NEAR(StudentTCdf(t, 2), 0.5 + t / (2.0 * std::sqrt(2.0 + t * t)), 1e-15);
    const double third = t / (std::sqrt(3.0) * (1.0 + t * t / 3.0)) + std::atan(t / std::sqrt(3.0));
    EXPECT_NEAR(StudentTCdf(t, 3), 0.5 + third / kPi, 1e-15);
    const double q = 1.0 + t * t / 4.0;
    EXPECT_NEAR(StudentTCdf(t, 4), 0.5 + 3.0 / 8.0 * t / std::sqrt(q) * (1.0 - t * t / (12.0 * q)),
                1e-15);
  }
  EXPECT_EQ(StudentTCdf(INFINITY, 7), 1.0);
  EXPECT_EQ(StudentTCdf(-INFINITY, 7), 0.0);
}

TEST(StudentT, DistributionFunctionMatchesTheIntegratedDensity) {
  for (const std::uint32_t nu : {3u, 10u, 99u, 1999u, 15999u}) {
    for (const double t : {0.5, 1.0, 1.96, 2.6, 4.0}) {
      SCOPED_TRACE(testing::Message() << "nu " << nu << ", t " << t);
      EXPECT_NEAR(StudentTCdf(t, nu) - 0.5, IntegratedFromZero(t, nu), 1e-13);
      EXPECT_NEAR(StudentTCdf(-t, nu), 1.0 - StudentTCdf(t, nu), 1e-15);
    }
  }
}

// The quantiles are good to 1e-13 relative, and in the tails to what 2e-16 in probability moves
// them: that is the accuracy of the distribution function there.
double Tolerance(double t, double density) {
  return 1e-13 * std::fabs(t) + 2e-16 / density;
}

TEST(StudentT, QuantileMatchesTheClosedForms) {
  for (const double p : {0.0001, 0.025, 0.3, 0.5, 0.6, 0.9, 0.975, 0.995, 0.9999}) {
    SCOPED_TRACE(p);
    const double one = std::tan(kPi * (p - 0.5));
    EXPECT_NEAR(StudentTQuantile(p, 1), one, Tolerance(one, 1.0 / (kPi * (1.0 + one * one))));
    const double two = (2.0 * p - 1.0) / std::sqrt(2.0 * p * (1.0 - p));
    EXPECT_NEAR(StudentTQuantile(p, 2), two, Tolerance(two, std::pow(2.0 + two * two, -1.5)));
    const double alpha = 4.0 * p * (1.0 - p);
    const double four = std::copysign(
        2.0 * std::sqrt(std::cos(std::acos(std::sqrt(alpha)) / 3.0) / std::sqrt(alpha) - 1.0),
        p - 0.5);
    EXPECT_NEAR(StudentTQuantile(p, 4), four,
                Tolerance(four, 3.0 / 8.0 * std::pow(1.0 + four * four / 4.0, -2.5)));
  }
}

TEST(StudentT, QuantileHasTheIntegratedProbabilityBelowIt) {
  for (const std::uint32_t nu : {3u, 10u, 99u, 999u, 1999u, 15999u}) {
    for (const double p : {0.6, 0.9, 0.975, 0.995}) {
      SCOPED_TRACE(testing::Message() << "nu " << nu << ", p " << p);
      const double t = StudentTQuantile(p, nu);
      EXPECT_NEAR(IntegratedFromZero(t, nu), p - 0.5, 1e-13);
      EXPECT_DOUBLE_EQ(StudentTQuantile(1.0 - p, nu), -t);
    }
  }
  // The value of the tables, which the confidence intervals at N = 100 use.
  EXPECT_NEAR(StudentTQuantile(0.975, 99), 1.984217, 5e-7);
}

}  // namespace
