// The graphic side of the instrument: its window and colours, the mapping from values and counts
// to pixels, and the two plots of a series.
//
// Arithmetic is done in extended precision; a value is rounded to TInstrumFloat only where it is
// kept in a TInstrumFloat, and pixel coordinates keep the low 16 bits of their integer conversion.
//
// A plot paints its window first and then draws a curve only where the mapping is defined: a
// usable drawable area, a table with two different values, a step that makes the abscissa grow
// to the largest value in a bounded number of steps, and scales that fit a TInstrumFloat. In
// every other case the painted window stays empty, so no input divides by zero, overflows or
// loops without end, and nothing is ever drawn outside the frame.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <vector>

#include "graph/graph.h"
#include "instrum/counting.h"
#include "instrum/instrum.h"
#include "support/convert.h"
#include "support/extended.h"

namespace instrum {

struct TInstrument::TConversion {
  std::int32_t (*Exact)(support::Extended);
  std::optional<std::int32_t> (*Within)(double approx, double margin);
};

namespace {

using support::Extended;
using support::Stored;

// The histogram's bars truncate, the distribution function's steps round.
constexpr TInstrument::TConversion kRound{support::RoundToNearest, support::RoundToNearestWithin};
constexpr TInstrument::TConversion kTruncate{support::TruncateTowardZero,
                                             support::TruncateTowardZeroWithin};

constexpr std::uint16_t kLastColor = 15;
constexpr Extended kFloatMax = std::numeric_limits<TInstrumFloat>::max();

// The window rule for one axis: start and width each in [0, 1], and a width that would reach
// past 1 shortened to 1 - start.
void CheckBorders(TInstrumFloat& start, TInstrumFloat& width) {
  if (start < 0.0f) start = 0.0f;
  if (start > 1.0f) start = 1.0f;
  if (width < 0.0f) width = 0.0f;
  if (width > 1.0f) width = 1.0f;
  if (static_cast<Extended>(start) + width > 1.0L) width = Stored(1.0L - start);
}

TInstrumFloat WindowBottom(const TInstrumentWindow& w) {
  return Stored(static_cast<Extended>(w.Top) + w.Height);
}

Extended ScaleXOf(const TInstrumentWindow& w, TInstrumFloat Xmin, TInstrumFloat Xmax) {
  return w.Width / (static_cast<Extended>(Xmax) - Xmin);
}

// The drawable area of a window before its bounds are cut to 16 bits, so that a bound that
// falls below zero (a window too small for the area) can be told from a large one.
struct TArea {
  std::int64_t Left, Top, Right, Bottom;

  bool Usable() const { return Left >= 0 && Top >= 0 && Left <= Right && Top <= Bottom; }
};

TArea DrawableArea(const TInstrumentWindow& w, std::uint16_t GX, std::uint16_t GY) {
  const Extended left = w.Left;
  const std::int64_t leftEdge = support::TruncateTowardZero(GX * left);
  const std::int64_t rightEdge = support::TruncateTowardZero((left + w.Width) * GX);
  const std::int64_t topEdge = support::TruncateTowardZero(GY * static_cast<Extended>(w.Top));
  const std::int64_t bottomEdge =
      support::TruncateTowardZero(GY * static_cast<Extended>(WindowBottom(w)));
  return TArea{leftEdge + 1, topEdge, rightEdge - 1, bottomEdge - 2};
}

// Y + dY in extended precision, stored: the single-precision sum, since the extended significand
// has more than twice single's bits plus two, so that rounding to it first never moves a sum of
// singles across a tie of single.
TInstrumFloat NextAbscissa(TInstrumFloat Y, TInstrumFloat dY) {
  return Y + dY;
}

// The abscissae of a plot: from Ymin in steps of dY, half a pixel of value each.
struct TSteps {
  TInstrumFloat Ymin, Ymax, dY;
};

// The abscissae Ymin + dY, then each stored sum plus dY again, up to the first at or above Ymax:
// both passes of a plot end there at the latest. They are written to the front of `room`, and
// their number is returned; nothing when the stored abscissa stops growing on the way or needs
// more than room.size() steps to get there.
std::optional<std::size_t> Abscissae(const TSteps& s, std::span<TInstrumFloat> room) {
  TInstrumFloat Y = s.Ymin;
  for (std::size_t step = 0; step < room.size(); ++step) {
    const TInstrumFloat next = NextAbscissa(Y, s.dY);
    if (!(next > Y)) return std::nullopt;
    room[step] = next;
    if (next >= s.Ymax) return step + 1;
    Y = next;
  }
  return std::nullopt;
}

// The most steps a plot takes: 4 per pixel of window width plus a margin, for the widest
// window. A frame is R - L = Round(GetMaxX() * Width) pixels wide, and a window's Width is at
// most 1 (or NaN, which converts to a width of 0), so no frame is wider than GetMaxX(), the
// screen width less one.
constexpr std::size_t kMaxSteps = 4 * std::size_t{graph::kScreenWidth - 1} + 16;

// The number of steps a plot of the frame may take to reach its largest value. The frame's
// width never exceeds the screen's, so the limit never exceeds kMaxSteps; it is held to it all
// the same, as the room for the steps has no more.
std::size_t StepLimit(const TInstrument::TFrame& frame) {
  const std::uint16_t widthPixels = static_cast<std::uint16_t>(frame.R - frame.L);
  return std::min(4 * std::size_t{widthPixels} + 16, kMaxSteps);
}

// The steps of a plot: each abscissa with the number of measurements strictly below it, at the
// front of room for the most steps any window takes (about 15 KB, on the stack of the plot, so
// that a plot allocates nothing). The last one is the first abscissa at or above Ymax, where
// every walk over them ends. Counting them all at once from the table gives the counts that
// reading the whole table again at every step gives.
struct TStepTable {
  TSteps s;
  std::array<TInstrumFloat, kMaxSteps> Y;
  std::array<std::uint16_t, kMaxSteps> YCount;
};

// Fills `steps` with the steps of a plot of the instrument's table; false when no curve can be
// drawn: the drawable area is unusable (which also rules out a zero width or height), all values
// are equal (an empty table included), an abscissa would leave the TInstrumFloat range, or the
// abscissa would stall or need more than 4 steps per pixel of window width (plus a margin) to get
// there. Both passes of a plot end no later than the first abscissa at or above Ymax, so stepping
// the way there in advance bounds them.
bool PlanSteps(const TInstrument& inst, TStepTable& steps) {
  const TInstrumentWindow& w = inst.Window();
  const std::uint16_t GX = graph::GetMaxX();
  if (!DrawableArea(w, GX, graph::GetMaxY()).Usable()) return false;
  const TRange r = RangeOf(inst.Measures());
  if (!(r.Ymax > r.Ymin)) return false;
  steps.s = TSteps{
      r.Ymin, r.Ymax,
      Stored((static_cast<Extended>(r.Ymax) - r.Ymin) / (GX * static_cast<Extended>(w.Width) * 2))};
  if (!(static_cast<Extended>(steps.s.Ymax) + steps.s.dY <= kFloatMax)) return false;
  const std::optional<std::size_t> count =
      Abscissae(steps.s, std::span(steps.Y).first(StepLimit(inst.Frame())));
  if (!count) return false;
  CountBelowEach(inst.Measures(), std::span(steps.Y).first(*count),
                 std::span(steps.YCount).first(*count));
  return true;
}

// Whether the screen mapping of the steps is defined for the vertical full scale YScaleDivisor:
// SetGetScrnParm divides by the range, the height and the full scale (the range and the height
// are non-zero once PlanSteps has accepted the steps), and keeps the horizontal scale, which a
// very narrow range of tiny values would make too large, in a TInstrumFloat.
bool MappingDefined(const TInstrumentWindow& w, const TSteps& s, TInstrumFloat YScaleDivisor) {
  return YScaleDivisor > 0.0f && ScaleXOf(w, s.Ymin, s.Ymax) <= kFloatMax;
}

// Where a drawing pass ends: after the step at the first Y with Ymax - dY <= Y in extended
// precision, where the next step would reach the largest value. The singles Y at or above that
// difference are those at or above the least single at or above it, found once per pass (NaN
// where the difference is NaN, which no Y reaches).
class TDrawingEnd {
 public:
  explicit TDrawingEnd(const TSteps& s)
      : bound_(LeastSingleAtOrAbove(static_cast<Extended>(s.Ymax) - s.dY)) {}

  bool After(TInstrumFloat Y) const { return Y >= bound_; }

 private:
  static TInstrumFloat LeastSingleAtOrAbove(Extended v) {
    const TInstrumFloat nearest = Stored(v);
    if (static_cast<Extended>(nearest) < v) {
      return std::nextafter(nearest, std::numeric_limits<TInstrumFloat>::infinity());
    }
    return nearest;
  }

  TInstrumFloat bound_;
};

// Walks the steps of a plot in order, from before the first.
class TStepWalk {
 public:
  explicit TStepWalk(const TStepTable& steps) : steps_(steps), end_(steps.s) {}

  void Next() { ++taken_; }
  TInstrumFloat Y() const { return steps_.Y[taken_ - 1]; }
  std::uint16_t YCount() const { return steps_.YCount[taken_ - 1]; }
  // The measurements in [previous abscissa, Y).
  TInstrumFloat dYCount() const {
    const std::uint16_t YCount0 = taken_ == 1 ? 0 : steps_.YCount[taken_ - 2];
    return static_cast<std::uint16_t>(YCount() - YCount0);
  }
  // The end of the scale pass: the abscissa has reached the largest value.
  bool AtMax() const { return Y() >= steps_.s.Ymax; }
  // The end of a drawing pass: the next step would reach the largest value.
  bool BeforeMax() const { return end_.After(Y()); }

 private:
  const TStepTable& steps_;
  TDrawingEnd end_;
  std::size_t taken_ = 0;
};

// The largest count of any step, up to the first abscissa at or above the largest value.
TInstrumFloat LargestStepCount(const TStepTable& steps) {
  TStepWalk walk(steps);
  TInstrumFloat dYCountMax = 0.0f;
  do {
    walk.Next();
    if (dYCountMax < walk.dYCount()) dYCountMax = walk.dYCount();
  } while (!walk.AtMax());
  return dYCountMax;
}

// Plans the steps of a plot and gives its vertical full scale: the largest count of a step for a
// histogram, the whole table for the distribution function; nullopt where no curve can be drawn.
std::optional<TInstrumFloat> PlanPlot(const TInstrument& inst, TStepTable& steps, bool histogram) {
  if (!PlanSteps(inst, steps)) return std::nullopt;
  const TInstrumFloat YScaleDivisor =
      histogram ? LargestStepCount(steps) : static_cast<TInstrumFloat>(inst.Measures().size());
  if (!MappingDefined(inst.Window(), steps.s, YScaleDivisor)) return std::nullopt;
  return YScaleDivisor;
}

// The relative error of a pixel coordinate computed in double precision, with a wide margin: at
// most four roundings, each within 2^-53 of the size of its result, which is never larger than
// the size of the coordinate's terms (before the cancellation of a difference) times the screen
// extent; the extended-precision result lies within 2^-60 of the exact one.
constexpr double kPixelError = 0x1p-48;

// A step's screen column: ((Y - Xmin) * ScaleX + Left) * GX in extended precision, converted.
std::int32_t StepColumn(const TInstrument::TScreenParm& P, TInstrumFloat Left, TInstrumFloat Xmin,
                        TInstrumFloat Y, const TInstrument::TConversion& convert) {
  const double scaled = (static_cast<double>(Y) - Xmin) * P.ScaleX;
  const double approx = (scaled + Left) * P.GX;
  const double margin = (std::fabs(scaled) + std::fabs(Left)) * P.GX * kPixelError;
  if (const std::optional<std::int32_t> quick = convert.Within(approx, margin)) return *quick;
  return convert.Exact(((static_cast<Extended>(Y) - Xmin) * P.ScaleX + Left) * P.GX);
}

// A step's screen row: (WBottom - Count * ScaleY) * GY in extended precision, converted.
std::int32_t StepRow(const TInstrument::TScreenParm& P, double Count,
                     const TInstrument::TConversion& convert) {
  const double scaled = Count * P.ScaleY;
  const double approx = (P.WBottom - scaled) * P.GY;
  const double margin = (std::fabs(scaled) + std::fabs(P.WBottom)) * P.GY * kPixelError;
  if (const std::optional<std::int32_t> quick = convert.Within(approx, margin)) return *quick;
  return convert.Exact((static_cast<Extended>(P.WBottom) - Extended{Count} * P.ScaleY) * P.GY);
}

// The drawing pass of a plot: every step up to the last before the largest value.
template <typename DrawOne>
void ForEachDrawnStep(const TStepTable& steps, DrawOne drawOne) {
  TStepWalk walk(steps);
  do {
    walk.Next();
    drawOne(walk);
  } while (!walk.BeforeMax());
}

}  // namespace

void TInstrument::CheckColor(std::uint16_t& Color) {
  if (Color > kLastColor) Color = kLastColor;
}

void TInstrument::SetGraphColor(std::uint16_t Color) {
  CheckColor(Color);
  FGraphColor = Color;
  if (FGraphColor == FBackColor) {
    FGraphColor = static_cast<std::uint16_t>(FGraphColor - 1);
    CheckColor(FGraphColor);
  }
}

void TInstrument::SetBorderColor(std::uint16_t Color) {
  CheckColor(Color);
  FBorderColor = Color;
}

void TInstrument::SetInstrumentWindow(TInstrumentWindow Window) {
  CheckBorders(Window.Top, Window.Height);
  CheckBorders(Window.Left, Window.Width);
  FWindow = Window;
}

TInstrument::TFrame TInstrument::Frame() const {
  const TInstrumFloat MaxX = graph::GetMaxX();
  const TInstrumFloat MaxY = graph::GetMaxY();
  const std::uint16_t L =
      support::Low16(support::TruncateTowardZero(static_cast<Extended>(MaxX) * FWindow.Left));
  const std::uint16_t T =
      support::Low16(support::TruncateTowardZero(static_cast<Extended>(MaxY) * FWindow.Top));
  const std::uint16_t R = static_cast<std::uint16_t>(
      L + support::Low16(support::RoundToNearest(static_cast<Extended>(MaxX) * FWindow.Width)));
  const std::uint16_t B = static_cast<std::uint16_t>(
      T + support::Low16(support::RoundToNearest(static_cast<Extended>(MaxY) * FWindow.Height)));
  return TFrame{L, T, R, B};
}

void TInstrument::PaintWindow() const {
  const TFrame f = Frame();
  graph::SetFillStyle(graph::SolidFill, FBackColor);
  graph::Bar(f.L, f.T, f.R, f.B);
  graph::SetColor(FBorderColor);
  graph::Rectangle(f.L, f.T, f.R, f.B);
}

TInstrument::TScreenParm TInstrument::SetGetScrnParm(TInstrumFloat Xmin, TInstrumFloat Xmax,
                                                     TInstrumFloat YScaleDivisor) const {
  TScreenParm P{};
  P.GX = graph::GetMaxX();
  P.GY = graph::GetMaxY();
  P.ScaleX = Stored(ScaleXOf(FWindow, Xmin, Xmax));
  P.ScaleY = Stored((P.GY * static_cast<Extended>(FWindow.Height) - 4) / FWindow.Height / P.GY);
  P.ScaleY = Stored((static_cast<Extended>(FWindow.Height) / YScaleDivisor) * P.ScaleY);
  P.WBottom = WindowBottom(FWindow);
  const TArea area = DrawableArea(FWindow, P.GX, P.GY);
  P.ScrnWTop = support::Low16(area.Top);
  P.ScrnWBottom = support::Low16(area.Bottom);
  P.ScrnWLeft = support::Low16(area.Left);
  P.ScrnWRight = support::Low16(area.Right);
  graph::SetColor(FGraphColor);
  return P;
}

TInstrument::TPixel TInstrument::MapStep(const TScreenParm& P, TInstrumFloat Xmin, TInstrumFloat Y,
                                         double Count, const TConversion& Convert) const {
  std::uint16_t ScrnX = support::Low16(StepColumn(P, FWindow.Left, Xmin, Y, Convert));
  std::uint16_t ScrnY = support::Low16(StepRow(P, Count, Convert));
  if (ScrnY > P.ScrnWBottom) ScrnY = P.ScrnWBottom;
  if (ScrnY < P.ScrnWTop) ScrnY = P.ScrnWTop;
  if (ScrnX < P.ScrnWLeft) ScrnX = P.ScrnWLeft;
  if (ScrnX > P.ScrnWRight) ScrnX = P.ScrnWRight;
  return TPixel{ScrnX, ScrnY};
}

void TInstrument::DrawStep(const TScreenParm& P, TInstrumFloat Xmin, TInstrumFloat Y, double Count,
                           const TConversion& Convert) const {
  const TPixel top = MapStep(P, Xmin, Y, Count, Convert);
  graph::MoveTo(top.X, top.Y);
  graph::LineTo(top.X, P.ScrnWBottom);
}

// The area under the empirical distribution function: for each abscissa the number of
// measurements below it, as a line up from the bottom, full scale being the whole table.
void TInstrument::ShowDistributeLaw() {
  PaintWindow();
  TStepTable steps;
  const std::optional<TInstrumFloat> YScaleDivisor = PlanPlot(*this, steps, false);
  if (!YScaleDivisor) return;
  const TScreenParm P = SetGetScrnParm(steps.s.Ymin, steps.s.Ymax, *YScaleDivisor);
  ForEachDrawnStep(steps, [&](const TStepWalk& walk) {
    DrawStep(P, steps.s.Ymin, walk.Y(), walk.YCount(), kRound);
  });
}

// The histogram: one bar per half pixel of value, full scale being the largest count of a step.
void TInstrument::ShowDistributeFunction() {
  PaintWindow();
  TStepTable steps;
  const std::optional<TInstrumFloat> dYCountMax = PlanPlot(*this, steps, true);
  if (!dYCountMax) return;
  const TScreenParm P = SetGetScrnParm(steps.s.Ymin, steps.s.Ymax, *dYCountMax);
  ForEachDrawnStep(steps, [&](const TStepWalk& walk) {
    DrawStep(P, steps.s.Ymin, walk.Y(), walk.dYCount(), kTruncate);
  });
}

// ---- Drawing over a plot --------------------------------------------------------------------

std::optional<TInstrument::TPlotScale> TInstrument::PlotScale(bool histogram) const {
  TStepTable steps;
  const std::optional<TInstrumFloat> YScaleDivisor = PlanPlot(*this, steps, histogram);
  if (!YScaleDivisor) return std::nullopt;
  return TPlotScale{steps.s.Ymin, steps.s.Ymax,
                    steps.s.dY,   *YScaleDivisor,
                    histogram,    SetGetScrnParm(steps.s.Ymin, steps.s.Ymax, *YScaleDivisor)};
}

std::optional<TInstrument::TPlotScale> TInstrument::DistributeLawScale() const {
  return PlotScale(false);
}

std::optional<TInstrument::TPlotScale> TInstrument::DistributeFunctionScale() const {
  return PlotScale(true);
}

std::vector<TInstrumFloat> TInstrument::StepAbscissae(const TPlotScale& scale) const {
  const TSteps steps{scale.Xmin, scale.Xmax, scale.dY};
  const TDrawingEnd end(steps);
  std::vector<TInstrumFloat> abscissae;
  TInstrumFloat Y = steps.Ymin;
  do {
    Y = NextAbscissa(Y, steps.dY);
    abscissae.push_back(Y);
  } while (!end.After(Y));
  return abscissae;
}

TInstrument::TPixel TInstrument::StepPixel(const TPlotScale& scale, TInstrumFloat Y,
                                           double Count) const {
  return MapStep(scale.Parm, scale.Xmin, Y, Count, scale.Truncates ? kTruncate : kRound);
}

}  // namespace instrum
