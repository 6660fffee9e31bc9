// The theory layer over the plots: the laws' curves and the mark of the largest gap.
#include <algorithm>
#include <cmath>
#include <vector>

#include "graph/graph.h"
#include "program/explore_layers.h"
#include "program/scenario.h"

namespace program {
namespace {

using instrum::TInstrument;
using instrum::TInstrumFloat;

// A count the mapping can take: finite and within a few tables of 0.
double SafeCount(double count, double n) {
  return std::isfinite(count) ? std::clamp(count, -n, 4.0 * n) : 0.0;
}

// The topmost row a curve may reach: the one below the frame.
int TopRow(const TInstrument::TPlotScale& scale) {
  return scale.Parm.ScrnWTop + 1;
}

// The polyline through the plot's steps at the heights `count(k)`, k counting from 0.
template <typename Count>
void DrawCurve(const TInstrument& Obj, const TInstrument::TPlotScale& scale,
               const std::vector<TInstrumFloat>& abscissae, Count count) {
  graph::SetColor(kTheoryColor);
  const double n = instrum::CountOf(Obj);
  for (std::size_t k = 0; k < abscissae.size(); ++k) {
    const TInstrument::TPixel p = Obj.StepPixel(scale, abscissae[k], SafeCount(count(k), n));
    const int y = std::max<int>(p.Y, TopRow(scale));
    if (k == 0) {
      graph::MoveTo(p.X, y);
    } else {
      graph::LineTo(p.X, y);
    }
  }
}

// A tick down from the top at the gap's value, where even a small gap can be found, and the
// vertical line there from the series' count to the law's.
void DrawGapMark(const TInstrument& Obj, const TInstrument::TPlotScale& scale,
                 const theory::TDistribution& law, const theory::TLargestGap& gap) {
  constexpr int kTickLength = 4;
  const double n = instrum::CountOf(Obj);
  const auto at = static_cast<TInstrumFloat>(gap.At);
  const TInstrument::TPixel series = Obj.StepPixel(scale, at, SafeCount(gap.EmpiricalShare * n, n));
  const TInstrument::TPixel own = Obj.StepPixel(scale, at, SafeCount(law.Cdf(gap.At) * n, n));
  graph::SetColor(kAxisColor);
  graph::MoveTo(series.X, TopRow(scale));
  graph::LineTo(series.X, TopRow(scale) + kTickLength - 1);
  graph::MoveTo(series.X, std::max<int>(series.Y, TopRow(scale)));
  graph::LineTo(series.X, std::max<int>(own.Y, TopRow(scale)));
}

}  // namespace

TPlotScales ScalesOf(TInstrument& Obj) {
  const instrum::TInstrumentWindow lower = Obj.Window();
  instrum::TInstrumentWindow upper = lower;
  RaiseWnd(upper);
  Obj.SetInstrumentWindow(upper);
  TPlotScales scales;
  scales.upper = Obj.DistributeLawScale();
  Obj.SetInstrumentWindow(lower);
  scales.lower = Obj.DistributeFunctionScale();
  return scales;
}

void DrawTheoryCurves(const TInstrument& Obj, const TPlotScales& scales,
                      const theory::TDistribution& law, const theory::TLargestGap& gap) {
  const double n = instrum::CountOf(Obj);
  if (scales.upper) {
    const std::vector<TInstrumFloat> at = Obj.StepAbscissae(*scales.upper);
    DrawCurve(Obj, *scales.upper, at, [&](std::size_t k) { return n * law.Cdf(at[k]); });
    DrawGapMark(Obj, *scales.upper, law, gap);
  }
  if (scales.lower) {
    const std::vector<TInstrumFloat> at = Obj.StepAbscissae(*scales.lower);
    std::vector<double> F{law.Cdf(scales.lower->Xmin)};
    for (const TInstrumFloat Y : at) F.push_back(law.Cdf(Y));
    DrawCurve(Obj, *scales.lower, at, [&](std::size_t k) { return n * (F[k + 1] - F[k]); });
  }
}

}  // namespace program
