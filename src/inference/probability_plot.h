// Probability plots: a series' values in increasing order against the quantiles of a law, with
// the band in which the i-th smallest of N independent values from that law lies with a given
// probability.
//
// The band is exact and pointwise: at each i it spans the central part of the Beta law of the
// i-th order statistic (see order_statistics.h), carried through the law's inverse distribution
// function. So each point of a sample drawn independently from the law lies outside the band
// with probability 1 - level, and on average that share of the points does; neighbouring order
// statistics are strongly correlated, so the points of one sample tend to leave the band together.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "inference/job_run.h"
#include "instrum/theory.h"

namespace inference {

// The band for samples of N values in the uniform scale, at each i (from index 0): the median of
// the i-th smallest value and the central interval that holds it with probability `level`.
struct TOrderBand {
  std::vector<double> Low, Median, High;
};
TOrderBand UniformOrderBand(std::uint32_t n, double level, const TRunOptions& options = {});

struct TPlotPoint {
  double Theory;     // the abscissa: a quantile at the median of the order statistic
  double Value;      // the series' i-th smallest value
  double Low, High;  // the band at this point, in the scale of the values
  bool Outside;      // Value lies below Low or above High
};

struct TProbabilityPlot {
  std::vector<TPlotPoint> Points;
  double ShareOutside = 0.0;
};

// Against the law itself (a Q-Q plot): abscissa and band in the law's own quantiles. The band
// must be for as many values as the series has.
TProbabilityPlot QuantilePlot(std::span<const float> values, const theory::TLaw& law,
                              const TOrderBand& band);

// The normal probability plot: the abscissa is the standard normal quantile, and the band that of
// the normal law with the given mean and standard deviation, about the line mean + sigma * z.
TProbabilityPlot NormalPlot(std::span<const float> values, double mean, double sigma,
                            const TOrderBand& band);

}  // namespace inference
