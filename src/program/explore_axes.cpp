// The axes layer: round values under the plots, whole counts at their left edge.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "graph/graph.h"
#include "platform/console.h"
#include "program/explore_layers.h"
#include "program/explore_text.h"

namespace program {
namespace {

using instrum::TInstrument;
using instrum::TInstrumFloat;

constexpr int kTickLength = 3;
// The least room between two value labels, and the most labels under a plot.
constexpr int kLabelGap = console::kCellWidth;
constexpr std::size_t kMostLabels = 6;

// Takes one byte as one cell, so the text must have one byte per character.
int TextWidth(const std::string& text) {
  return static_cast<int>(text.size()) * console::kCellWidth;
}

// The multiples of `step` within [from, to]: none where there would be more than can be labelled.
TTicks TicksOf(double step, int decimals, double from, double to) {
  // The difference below is one less than the number of multiples, so 6 or more means at least
  // seven. For 0 to 100, step 10 gives 10 - 0 and is turned down, while step 20 gives 5 - 0 and
  // yields the six values 0, 20 and so on to 100. Leaving early also keeps the loop short for tiny
  // steps.
  TTicks ticks;
  const double first = std::ceil(from / step);
  if (std::floor(to / step) - first >= static_cast<double>(kMostLabels)) return ticks;
  for (double k = first; k * step <= to; k += 1.0) {
    // Multiplied afresh each time, so that rounding errors do not add up from tick to tick.
    const double value = k * step;
    ticks.values.push_back(value);
    // The ceiling of a small negative quotient is minus zero, which equals 0.0 but could be
    // labelled with a sign; this puts plain zero in its place.
    ticks.labels.push_back(Fixed(value == 0.0 ? 0.0 : value, decimals));
  }
  return ticks;
}

// Labels are centred on their ticks, so neighbours stay apart when one step in pixels holds the
// widest label and the gap. Without any ticks the step is refused, and the search goes on to a
// coarser one.
bool LabelsFit(const TTicks& ticks, double step, double pixels_per_unit) {
  if (ticks.values.empty() || ticks.values.size() > kMostLabels) return false;
  int widest = 0;
  for (const std::string& label : ticks.labels) widest = std::max(widest, TextWidth(label));
  return step * pixels_per_unit >= widest + kLabelGap;
}

}  // namespace

TTicks RoundTicks(double from, double to, double pixels_per_unit) {
  const double range = to - from;
  // Written as negated comparisons so that NaN is turned down as well as zero and negative values.
  if (!(range > 0.0) || !std::isfinite(range) || !(pixels_per_unit > 0.0)) return {};
  const int top = static_cast<int>(std::floor(std::log10(range)));
  // Steps are tried from fine to coarse, so the first that fits is the smallest. A range of 100
  // gives top = 2 and steps from 0.01 upwards; at 0 to 100 the first with few enough multiples is
  // 20. The finest decade has far too many multiples for any range, so nothing smaller is missed.
  for (int exponent = top - 4; exponent <= top + 1; ++exponent) {
    for (const double mantissa : {1.0, 2.0, 5.0}) {
      const double step = mantissa * std::pow(10.0, exponent);
      const TTicks ticks = TicksOf(step, std::max(0, -exponent), from, to);
      if (LabelsFit(ticks, step, pixels_per_unit)) return ticks;
    }
  }
  return {};
}

// Candidates come in rising order, so the last one accepted is the largest: a limit of 70 passes
// 1, 2, 5, 10, 20 and 50, then stops at 100. A limit below 1 still gives 1.
double RoundCountBelow(double limit) {
  double best = 1.0;
  for (double power = 1.0; power <= limit; power *= 10.0) {
    for (const double mantissa : {1.0, 2.0, 5.0}) {
      if (mantissa * power <= limit) best = mantissa * power;
    }
  }
  return best;
}

namespace {

void DrawValueTicks(const TInstrument& Obj, const TInstrument::TPlotScale& scale,
                    const TTicks& ticks) {
  graph::SetColor(kAxisColor);
  const std::uint16_t bottom = scale.Parm.ScrnWBottom;
  for (const double v : ticks.values) {
    const std::uint16_t x = Obj.StepPixel(scale, static_cast<TInstrumFloat>(v), 0).X;
    graph::MoveTo(x, bottom);
    graph::LineTo(x, bottom - kTickLength);
  }
}

// The labels under the lower frame, each centred on its tick and kept within the screen.
void DrawValueLabels(const TInstrument& Obj, const TInstrument::TPlotScale& scale,
                     const TTicks& ticks) {
  const int y = Obj.Frame().B + 1;
  for (std::size_t i = 0; i < ticks.values.size(); ++i) {
    const int x = Obj.StepPixel(scale, static_cast<TInstrumFloat>(ticks.values[i]), 0).X;
    const int width = TextWidth(ticks.labels[i]);
    const int left = std::clamp(x - width / 2, 0, graph::kScreenWidth - width);
    console::DrawText(graph::Screen(), left, y, ticks.labels[i], kAxisColor);
  }
}

// A tick at `count` on the left edge, and the count beside it on a black ground.
void DrawCount(const TInstrument& Obj, const TInstrument::TPlotScale& scale, double count) {
  const TInstrument::TPixel p = Obj.StepPixel(scale, scale.Xmin, count);
  graph::SetColor(kAxisColor);
  graph::MoveTo(p.X, p.Y);
  graph::LineTo(p.X + kTickLength, p.Y);
  const std::string label = Fixed(count, 0);
  int x = p.X + kTickLength + 2;
  // Keeps the digits below the window's top row when the tick stands near full height.
  const int top = std::max<int>(p.Y - 2, scale.Parm.ScrnWTop + 1);
  for (const char c : label) {
    console::DrawGlyph(graph::Screen(), x, top, static_cast<unsigned char>(c), kAxisColor,
                       graph::Black);
    x += console::kCellWidth;
  }
}

// Measured through the same mapping that places the ticks, so the label test works in real screen
// distances. Equal bounds give no usable quotient, but RoundTicks refuses their empty range before
// using it.
double PixelsPerUnit(const TInstrument& Obj, const TInstrument::TPlotScale& scale) {
  const int left = Obj.StepPixel(scale, scale.Xmin, 0).X;
  const int right = Obj.StepPixel(scale, scale.Xmax, 0).X;
  return (right - left) / (static_cast<double>(scale.Xmax) - scale.Xmin);
}

}  // namespace

void DrawAxes(const TInstrument& Obj, const TPlotScales& scales) {
  if (scales.lower) {
    const TInstrument::TPlotScale& lower = *scales.lower;
    const TTicks ticks = RoundTicks(lower.Xmin, lower.Xmax, PixelsPerUnit(Obj, lower));
    DrawValueTicks(Obj, lower, ticks);
    // The lower plot's values are reused here, so that ticks in both plots stand for the same
    // values and the one row of labels serves both.
    if (scales.upper) DrawValueTicks(Obj, *scales.upper, ticks);
    DrawValueLabels(Obj, lower, ticks);
    const double tallest = lower.YScaleDivisor;
    DrawCount(Obj, lower, tallest);
    // A rounded count at or below half height: a tallest count of 37 gives 18.5 and so 10. Below 2
    // the half would be under one whole count, and the second label is left out.
    if (tallest >= 2.0) DrawCount(Obj, lower, RoundCountBelow(tallest / 2.0));
  }
  if (scales.upper) {
    const double full = scales.upper->YScaleDivisor;
    DrawCount(Obj, *scales.upper, full);
    DrawCount(Obj, *scales.upper, std::floor(full / 2.0));
  }
}

}  // namespace program
