// What explore shows of a series beside the demonstration's E and S: the standard deviation with
// divisor n - 1, the standard error of the mean, the law's own mean and standard deviation, the
// Kolmogorov distance with where it lies, and its 5 % critical value for independent draws.
#pragma once

#include <array>

#include "instrum/instrum.h"
#include "instrum/theory.h"
#include "program/scenario.h"

namespace program {

// The level of the Kolmogorov test whose critical value explore shows.
inline constexpr double kTestLevel = 0.05;
// Significant digits shown: of a law's mean and deviation, whose parameters are singles; of the
// critical value, which the approximation gives to within 3e-5 from N = 100 on.
inline constexpr int kLawDigits = 6;
inline constexpr int kCriticalDigits = 3;

struct TFigures {
  double SampleSigma = 0.0;    // s: about the mean, divided by n - 1 (double precision)
  double StandardError = 0.0;  // u = s / sqrt(n)
  double LawMean = 0.0;
  double LawSigma = 0.0;
  theory::TLargestGap Gap;
  double CriticalDistance = 0.0;  // for n independent draws at kTestLevel
};

TFigures FiguresOf(const instrum::TInstrument& Obj, const theory::TDistribution& law);

// The five quantities' figures, in drawing order, against their laws in that order.
std::array<TFigures, 5> FiguresOf(const TInstruments& parts,
                                  const std::array<theory::TDistribution, 5>& laws);

}  // namespace program
