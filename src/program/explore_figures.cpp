/*
 * Derives a series' sample statistics in double precision and sets them beside the values of its
 * law.
 */
#include "program/explore_figures.h"

#include <cmath>
#include <span>

namespace program {

// Needs at least one value, since an empty series would divide zero by zero. The values 1, 2 and 3
// have mean 2 and squares 2, so s = 1 and u = 1 / sqrt(3), about 0.577.
TFigures FiguresOf(const instrum::TInstrument& Obj, const theory::TDistribution& law) {
  const std::span<const instrum::TInstrumFloat> values = Obj.Measures();
  const double n = static_cast<double>(values.size());
  double sum = 0.0;
  for (const float v : values) sum += v;
  const double mean = sum / n;
  double squares = 0.0;
  for (const float v : values) squares += (v - mean) * (v - mean);
  TFigures figures;
  // A single value has no spread to estimate and would divide by zero, so its deviation is given
  // as 0.
  figures.SampleSigma = values.size() > 1 ? std::sqrt(squares / (n - 1.0)) : 0.0;
  figures.StandardError = figures.SampleSigma / std::sqrt(n);
  figures.LawMean = law.Mean();
  figures.LawSigma = law.Sigma();
  figures.Gap = theory::LargestGap(values, law);
  figures.CriticalDistance =
      theory::KolmogorovCriticalValue(static_cast<int>(values.size()), kTestLevel);
  return figures;
}

std::array<TFigures, 5> FiguresOf(const TInstruments& parts,
                                  const std::array<theory::TDistribution, 5>& laws) {
  const std::array<const instrum::TInstrument*, 5> order = parts.InDrawingOrder();
  std::array<TFigures, 5> figures;
  for (std::size_t b = 0; b < order.size(); ++b) figures[b] = FiguresOf(*order[b], laws[b]);
  return figures;
}

}  // namespace program
