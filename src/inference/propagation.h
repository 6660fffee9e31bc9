// The propagation of uncertainty through the two measurement models of the part:
//   the pooled diameter P = B D1 + (1 - B) D2, B a fair pick of 1 or 0 (which diameter a pooled
//     value comes from), and
//   the weight W = P T, with the thickness T;
// all inputs independent, each with its law. First as the GUM propagates: the estimate at the
// inputs' estimates and the first-order standard uncertainty, and the second-order term, which
// for these models (each a sum of products of independent inputs) makes the variance exact.
// Then by a Monte Carlo propagation of the laws themselves, as JCGM 101 describes it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "inference/job_run.h"
#include "instrum/theory.h"

namespace inference {

// An input's estimate and standard uncertainty.
struct TEstimate {
  double Value = 0.0;
  double Uncertainty = 0.0;
};

struct TGumPropagation {
  double Estimate = 0.0;
  double FirstOrder = 0.0;   // the first-order standard uncertainty
  double SecondOrder = 0.0;  // the second-order term, a variance
  // sqrt(FirstOrder^2 + SecondOrder): the exact standard deviation for these models.
  double Uncertainty() const;
};

// Y = X1 X2: first order u^2 = x2^2 u1^2 + x1^2 u2^2; second order u1^2 u2^2.
TGumPropagation GumProduct(const TEstimate& x1, const TEstimate& x2);
// P = B D1 + (1 - B) D2 with b = 1/2, u(b) = 1/2: first order u^2 = (u1^2 + u2^2 + (d1 - d2)^2) /
// 4; second order (u1^2 + u2^2) / 4.
TGumPropagation GumPooled(const TEstimate& d1, const TEstimate& d2);

// The two models propagated from the basic laws (in drawing order: the two diameters, the
// thickness), each input's estimate and uncertainty its law's mean and standard deviation.
struct TGumOfPart {
  TGumPropagation Pooled, Weight;
};
TGumOfPart GumOfPart(const std::array<theory::TLaw, 3>& basic);

struct TInterval {
  double Low = 0.0, High = 0.0;
};

// What JCGM 101 reports of M values of the output: the estimate (their mean), its standard
// uncertainty (their standard deviation, divisor M - 1), the probabilistically symmetric and the
// shortest coverage intervals of probability kCoverage, the skewness and the excess kurtosis,
// and the values in increasing order (for a histogram).
inline constexpr double kCoverage = 0.95;
struct TMonteCarloOutput {
  double Estimate = 0.0;
  double Uncertainty = 0.0;
  TInterval Symmetric, Shortest;
  double Skewness = 0.0;
  double ExcessKurtosis = 0.0;
  std::vector<double> Sorted;
};

// The summary of M output values (at least 2), in any order.
TMonteCarloOutput Summarise(std::vector<double> values);

struct TMonteCarloOfPart {
  std::uint64_t Trials = 0;
  TMonteCarloOutput Pooled, Weight;
};

// The Monte Carlo trials JCGM 101 takes by default.
inline constexpr std::uint64_t kDefaultTrials = 1'000'000;

// Trial j (from 0) takes draws 3j, 3j + 1 and 3j + 2 of the program's random source seeded with
// `seed`: the first picks the diameter (below 1/2 the first), the second gives its value through
// the inverse of its law's distribution function, the third the thickness's value; each draw is
// taken at the middle of its step of 2^-32, so never at 0 or 1. The draws of a block of trials are
// reached by jumping ahead, so the outcome does not depend on the threads. nullopt when the watch
// stopped the run.
std::optional<TMonteCarloOfPart> MonteCarloOfPart(const std::array<theory::TLaw, 3>& basic,
                                                  std::uint32_t seed,
                                                  std::uint64_t trials = kDefaultTrials,
                                                  const TRunOptions& options = {},
                                                  const TWatch& watch = {});

// Sorts values in increasing order: a radix sort of their bit patterns, much faster than a
// comparison sort for a million values; the order is the one std::sort gives.
void SortValues(std::vector<double>& values);

}  // namespace inference
