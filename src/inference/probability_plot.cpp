/*
 * Works in two steps: a band of Beta quantiles in the uniform scale, which depends only on the
 * sample size and the level and so serves any series of that length, then a pass that sorts a
 * series and carries the band into the scale of its values. Both kinds of plot share that pass and
 * differ only in the functions given for abscissa and band.
 */
#include "inference/probability_plot.h"

#include <algorithm>
#include <cstddef>

#include "inference/order_statistics.h"

namespace inference {
namespace {

// The points of the plot: the sorted values, each at abscissa(median), within band ends
// quantile(low) and quantile(high).
template <typename Abscissa, typename Quantile>
TProbabilityPlot Plot(std::span<const float> values, const TOrderBand& band,
                      const Abscissa& abscissa, const Quantile& quantile) {
  TProbabilityPlot plot;
  // A band made for another count gives a plot without points, not an error.
  if (values.size() != band.Median.size()) return plot;
  std::vector<float> sorted(values.begin(), values.end());
  std::sort(sorted.begin(), sorted.end());
  std::size_t outside = 0;
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    TPlotPoint point{abscissa(band.Median[i]), sorted[i], quantile(band.Low[i]),
                     quantile(band.High[i]), false};
    // The ends belong to the band: a value equal to Low or High is inside.
    point.Outside = point.Value < point.Low || point.Value > point.High;
    if (point.Outside) ++outside;
    plot.Points.push_back(point);
  }
  if (!sorted.empty()) {
    plot.ShareOutside = static_cast<double>(outside) / static_cast<double>(sorted.size());
  }
  return plot;
}

}  // namespace

TOrderBand UniformOrderBand(std::uint32_t n, double level, const TRunOptions& options) {
  const TUniformOrderStatistics order(n);
  // Level 0.95 gives tail 0.025, so the ends lie at 0.025 and 0.975; level must stay strictly
  // between 0 and 1 for Quantile.
  const double tail = (1.0 - level) / 2.0;
  // Sized before the run, so each job writes only its own elements and needs no lock.
  TOrderBand band{std::vector<double>(n), std::vector<double>(n), std::vector<double>(n)};
  const auto points = [&](std::uint64_t first, std::uint64_t last) {
    for (std::uint64_t k = first; k < last; ++k) {
      const auto i = static_cast<std::uint32_t>(k + 1);
      band.Low[Place(k)] = order.Quantile(i, tail);
      band.Median[Place(k)] = order.Quantile(i, 0.5);
      band.High[Place(k)] = order.Quantile(i, 1.0 - tail);
    }
  };
  TRunOptions blocks = options;
  blocks.BlockJobs = std::max<std::uint64_t>(blocks.BlockJobs, 64);
  RunJobs(n, points, blocks);
  return band;
}

TProbabilityPlot QuantilePlot(std::span<const float> values, const theory::TLaw& law,
                              const TOrderBand& band) {
  const auto quantile = [&](double u) { return theory::Quantile(law, u); };
  return Plot(values, band, quantile, quantile);
}

TProbabilityPlot NormalPlot(std::span<const float> values, double mean, double sigma,
                            const TOrderBand& band) {
  const theory::TLaw standard{instrum::dftGauss, 1.0, 0.0};
  const auto z = [&](double u) { return theory::Quantile(standard, u); };
  // Increasing in u only for a positive sigma, which keeps Low below High; a sigma of 0 shrinks
  // the band to the mean.
  const auto quantile = [&](double u) { return mean + sigma * z(u); };
  return Plot(values, band, z, quantile);
}

}  // namespace inference
