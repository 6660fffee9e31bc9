#include "program/explore_view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <list>
#include <string_view>
#include <utility>
#include <vector>

#include "graph/graph.h"
#include "platform/console.h"
#include "platform/cp866.h"
#include "program/clock_reading.h"
#include "program/explore_text.h"
#include "program/faults.h"
#include "program/report.h"
#include "support/random.h"

namespace program {
namespace {

using instrum::TInstrument;
using instrum::TInstrumentWindow;
using theory::TDistribution;

constexpr std::uint8_t kTheoryColor = graph::LightRed;
constexpr std::uint8_t kAxisColor = graph::White;
constexpr std::uint8_t kStatusRow = console::kRows - 1;
// The last column the console may write in is left free, so that it never wraps or scrolls.
constexpr int kTextEnd = console::kColumns - 1;
// Where each text block must end (exclusive): one blank before the block to its right, which
// writes from the column after its place's X.
constexpr std::array<int, 5> kBlockEnd{kTextPlaces[1].X, kTextPlaces[2].X, kTextEnd,
                                       kTextPlaces[4].X, kTextEnd};
constexpr int kTickLength = 3;

// The parameters of a law that is neither a Gauss nor a harmonic law.
void SetOtherLaw(TInstrument& Obj, instrum::TDistributeFunctionType type, const TLawParameters& p,
                 std::size_t basic) {
  switch (type) {
    case instrum::dftRelay:
      Obj.SetRelayLightSpeed(p.A);
      break;
    case instrum::dftMaxwell:
      Obj.SetMaxwellLightSpeed(p.A);
      break;
    case instrum::dftSmooth:
      Obj.SetSmoothLeftSide(p.A);
      Obj.SetSmoothRightSide(p.B);
      break;
    default:
      Obj.SetUserFunction(theory::TriangularDensity(static_cast<int>(basic), p.A, p.B));
      break;
  }
}

void SetLawOf(TInstrument& Obj, const TQuantityLaw& law, std::size_t basic) {
  const TLawParameters p = ParametersOf(law);
  SetLaw(Obj, {law.Type, p.B, p.A, p.MaxValue},
         [&](TInstrument& other) { SetOtherLaw(other, law.Type, p, basic); });
}

// The five quantities' laws, in drawing order, for the basic laws of a view. The laws of the last
// few sets of basic laws are kept, since the product's table takes a while to make and keys come
// back to laws shown before: six L bring a quantity's law back, and a key that changes no law
// (Space, I, N) keeps them.
const std::array<TDistribution, 5>& LawsOf(const TExploreView& view) {
  using TBasicLaws = std::array<theory::TLaw, kBasicQuantities>;
  constexpr std::size_t kKept = 8;
  static std::list<std::pair<TBasicLaws, std::array<TDistribution, 5>>> kept;
  const TBasicLaws& basic = view.BasicLaws;
  const auto found = std::find_if(kept.begin(), kept.end(),
                                  [&](const auto& entry) { return entry.first == basic; });
  if (found != kept.end()) {
    kept.splice(kept.begin(), kept, found);
    return kept.front().second;
  }
  const TDistribution pooled = TDistribution::Mixture({basic[0], basic[1]});
  kept.emplace_front(basic, std::array<TDistribution, 5>{
                                TDistribution::Of(basic[0]), TDistribution::Of(basic[1]),
                                TDistribution::Of(basic[2]), pooled, pooled.Times(basic[2])});
  if (kept.size() > kKept) kept.pop_back();
  return kept.front().second;
}

// The value with `decimals` decimals, between `before` and `after`.
std::string Fixed(double value, int decimals, const char* before = "", const char* after = "") {
  char text[80];
  std::snprintf(text, sizeof text, "%s%.*f%s", before, decimals, value, after);
  return text;
}

// ---- Text in cells and at pixels ----------------------------------------------------------------

void WriteAt(int column, int row, std::string_view cp866, int end = kTextEnd) {
  if (column >= end) return;
  const std::size_t room = static_cast<std::size_t>(end - column);
  video::SetCursorPosition(video::GetActivePage(), static_cast<std::uint8_t>(row),
                           static_cast<std::uint8_t>(column));
  console::Write(cp866.substr(0, room));
}

// "(value)" one blank after `line`, with as many of five decimals as fit before `end`.
void WriteBeside(int column, int row, const std::string& line, double value, int end) {
  const int start = column + static_cast<int>(line.size()) + 1;
  for (int decimals = 5; decimals >= 0; --decimals) {
    const std::string text = Fixed(value, decimals, "(", ")");
    if (start + static_cast<int>(text.size()) <= end) {
      WriteAt(start, row, text, end);
      return;
    }
  }
}

// Text in the 8x16 font with its top left at pixel (x, y), only the glyphs' own pixels drawn.
void DrawTextAt(int x, int y, std::string_view cp866, std::uint8_t color) {
  graph::Surface& screen = graph::Screen();
  for (const char c : cp866) {
    console::DrawGlyph(screen, x, y, static_cast<unsigned char>(c), color);
    x += console::kCellWidth;
  }
}

int TextWidth(std::string_view text) {
  return static_cast<int>(text.size()) * console::kCellWidth;
}

// Four significant digits, and whole numbers from 10,000 on (never an exponent).
std::string Short(double value) {
  char text[32];
  std::snprintf(text, sizeof text, std::fabs(value) < 1e4 ? "%.4g" : "%.0f", value);
  return text;
}

// ---- Layers over the plots ----------------------------------------------------------------------

// A count the mapping can take: finite and within a few tables of 0.
double SafeCount(double count, double n) {
  return std::isfinite(count) ? std::clamp(count, -n, 4.0 * n) : 0.0;
}

// The polyline through the plot's steps at the heights `count(k)`, k counting from 0.
template <typename Count>
void DrawCurve(const TInstrument& Obj, const TInstrument::TPlotScale& scale,
               const std::vector<instrum::TInstrumFloat>& abscissae, Count count) {
  graph::SetColor(kTheoryColor);
  const double n = instrum::CountOf(Obj);
  // The drawable area's top row is the frame's own: a count beyond the full scale stops below it.
  const int top = scale.Parm.ScrnWTop + 1;
  for (std::size_t k = 0; k < abscissae.size(); ++k) {
    const TInstrument::TPixel p = Obj.StepPixel(scale, abscissae[k], SafeCount(count(k), n));
    const int y = std::max<int>(p.Y, top);
    if (k == 0) {
      graph::MoveTo(p.X, y);
    } else {
      graph::LineTo(p.X, y);
    }
  }
}

// The scales of both plots of an instrument, each for its own window: nullopt where a plot draws
// no curve. The instrument is left on its lower window, where the scenario leaves it; the value
// mapping does not depend on a window's top, so either scale maps in either window.
struct TPlotScales {
  std::optional<TInstrument::TPlotScale> upper, lower;
};

TPlotScales ScalesOf(TInstrument& Obj) {
  const TInstrumentWindow lower = Obj.Window();
  TInstrumentWindow upper = lower;
  RaiseWnd(upper);
  Obj.SetInstrumentWindow(upper);
  TPlotScales scales;
  scales.upper = Obj.DistributeLawScale();
  Obj.SetInstrumentWindow(lower);
  scales.lower = Obj.DistributeFunctionScale();
  return scales;
}

// Over the distribution function, n F(x); over the histogram, each bar's expected count.
void DrawTheoryCurves(const TInstrument& Obj, const TPlotScales& scales, const TDistribution& law) {
  const double n = instrum::CountOf(Obj);
  if (scales.upper) {
    const std::vector<instrum::TInstrumFloat> at = Obj.StepAbscissae(*scales.upper);
    DrawCurve(Obj, *scales.upper, at, [&](std::size_t k) { return n * law.Cdf(at[k]); });
  }
  if (scales.lower) {
    const std::vector<instrum::TInstrumFloat> at = Obj.StepAbscissae(*scales.lower);
    std::vector<double> F{law.Cdf(scales.lower->Xmin)};
    for (const instrum::TInstrumFloat Y : at) F.push_back(law.Cdf(Y));
    DrawCurve(Obj, *scales.lower, at, [&](std::size_t k) { return n * (F[k + 1] - F[k]); });
  }
}

void WriteTheoryText(std::size_t block, const TInstrument& Obj, const TDistribution& law,
                     double distance) {
  const TTextPlace place = kTextPlaces[block];
  const std::array<std::string, 3> lines = ParameterLines(Obj);
  const int column = place.X + 1;
  WriteBeside(column, place.Y + 2, lines[1], law.Mean(), kBlockEnd[block]);
  WriteBeside(column, place.Y + 3, lines[2], law.Sigma(), kBlockEnd[block]);
  WriteAt(column, place.Y + 4, "D = " + Fixed(distance, 5), kBlockEnd[block]);
}

// Ticks at the ends and the middle of the value range and at the full and half count, and the
// counts beside the count ticks.
void DrawTicks(const TInstrument& Obj, const TInstrument::TPlotScale& scale) {
  const instrum::TInstrumFloat middle = (scale.Xmin + scale.Xmax) / 2.0f;
  graph::SetColor(kAxisColor);
  const std::uint16_t bottom = scale.Parm.ScrnWBottom;
  for (const instrum::TInstrumFloat v : {scale.Xmin, middle, scale.Xmax}) {
    const std::uint16_t x = Obj.StepPixel(scale, v, 0).X;
    graph::MoveTo(x, bottom);
    graph::LineTo(x, bottom - kTickLength);
  }
  for (const double count : {double{scale.YScaleDivisor}, scale.YScaleDivisor / 2.0}) {
    const TInstrument::TPixel p = Obj.StepPixel(scale, scale.Xmin, count);
    graph::MoveTo(p.X, p.Y);
    graph::LineTo(p.X + kTickLength, p.Y);
    DrawTextAt(p.X + kTickLength + 2, p.Y - 2, Short(count), kAxisColor);
  }
}

// The values at the ends and the middle of the range, under the lower frame.
void DrawValues(const TInstrument& Obj, const TInstrument::TPlotScale& scale) {
  const TInstrument::TFrame frame = Obj.Frame();
  const int y = frame.B + 1;
  const std::string low = Short(scale.Xmin);
  const std::string middle = Short((static_cast<double>(scale.Xmin) + scale.Xmax) / 2.0);
  const std::string high = Short(scale.Xmax);
  DrawTextAt(frame.L, y, low, kAxisColor);
  DrawTextAt((frame.L + frame.R - TextWidth(middle)) / 2, y, middle, kAxisColor);
  DrawTextAt(frame.R + 1 - TextWidth(high), y, high, kAxisColor);
}

void DrawAxes(const TInstrument& Obj, const TPlotScales& scales) {
  if (scales.upper) DrawTicks(Obj, *scales.upper);
  if (scales.lower) {
    DrawTicks(Obj, *scales.lower);
    DrawValues(Obj, *scales.lower);
  }
}

void DrawHelp(const std::vector<std::string>& utf8_lines) {
  std::vector<std::string> lines;
  std::size_t width = 0;
  for (const std::string& line : utf8_lines) {
    std::string padded(1, ' ');
    padded += platform::Cp866FromUtf8(line);
    padded += ' ';
    lines.push_back(std::move(padded));
    width = std::max(width, lines.back().size());
  }
  const int left = (console::kColumns - static_cast<int>(width)) / 2;
  const int top = (console::kRows - 1 - static_cast<int>(lines.size())) / 2;
  const int right = left + static_cast<int>(width);
  const int bottom = top + static_cast<int>(lines.size());
  graph::SetFillStyle(graph::SolidFill, graph::Black);
  graph::Bar(left * console::kCellWidth - 6, top * console::kCellHeight - 6,
             right * console::kCellWidth + 5, bottom * console::kCellHeight + 5);
  graph::SetColor(kAxisColor);
  graph::Rectangle(left * console::kCellWidth - 4, top * console::kCellHeight - 4,
                   right * console::kCellWidth + 3, bottom * console::kCellHeight + 3);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    lines[i].resize(width, ' ');
    WriteAt(left, top + static_cast<int>(i), lines[i]);
  }
}

const std::array<double, 5>& FindDistances(TExploreView& view) {
  if (!view.Distances) {
    const std::array<const TInstrument*, 5> order = std::as_const(view.Parts).InDrawingOrder();
    const std::array<TDistribution, 5>& laws = LawsOf(view);
    std::array<double, 5> found{};
    for (std::size_t b = 0; b < order.size(); ++b) {
      found[b] = theory::KolmogorovDistance(order[b]->Measures(), laws[b]);
    }
    view.Distances = found;
  }
  return *view.Distances;
}

// The scenario's screen for the state, on a cleared screen, with its instruments and laws.
TExploreView DrawScenario(const TExploreState& state, devices::Backend& backend) {
  graph::SetFillStyle(graph::SolidFill, graph::Black);
  graph::Bar(0, 0, graph::GetMaxX(), graph::GetMaxY());
  FixClock(state.Clock);
  TExploreView view;
  view.BasicLaws = {TheoryOf(state.Basic[0]), TheoryOf(state.Basic[1]), TheoryOf(state.Basic[2])};
  {
    const TrapScope traps(TTraps::kOn);
    view.Parts = RunScenario(backend, ExploreSetup(state));
  }
  return view;
}

// The state with nothing selected or shown over the scenario's screen: what the scenario draws.
TExploreState WithoutLayers(TExploreState state) {
  state.Selected = 0;
  state.Theory = false;
  state.Axes = false;
  state.Help = false;
  return state;
}

}  // namespace

TScenarioSetup ExploreSetup(const TExploreState& state) {
  return TScenarioSetup{
      .Count = state.Count(),
      .Names = QuantityNames(state.English),
      .Simulate =
          [state](std::size_t basic, TInstrument& Obj) {
            const TQuantityLaw& law = state.Basic[basic];
            SetLawOf(Obj, law, basic);
            if (state.Sampling == TSampling::kIndependent) {
              theory::DrawIndependent(Obj, TheoryOf(law));
            } else {
              Obj.DoMeasurementsSeries();
            }
          },
  };
}

TExploreView DrawExplore(const TExploreState& state, devices::Backend& backend) {
  TExploreView view = DrawScenario(state, backend);
  DrawLayers(state, view);
  return view;
}

TExploreView& TExploreScreens::Draw(const TExploreState& state, devices::Backend& backend) {
  const TExploreState scenario = WithoutLayers(state);
  if (scenario_ == scenario) {
    graph::Screen() = *scenario_screen_;
  } else {
    view_ = DrawScenario(state, backend);
    *scenario_screen_ = graph::Screen();
    scenario_ = scenario;
  }
  DrawLayers(state, view_);
  return view_;
}

void DrawLayers(const TExploreState& state, TExploreView& view) {
  const std::array<TInstrument*, 5> order = view.Parts.InDrawingOrder();
  for (std::size_t b = 0; b < order.size(); ++b) {
    TInstrument& Obj = *order[b];
    if (!state.Theory && !state.Axes) continue;
    const TPlotScales scales = ScalesOf(Obj);
    if (state.Theory) {
      const TDistribution& law = LawsOf(view)[b];
      DrawTheoryCurves(Obj, scales, law);
      WriteTheoryText(b, Obj, law, FindDistances(view)[b]);
    }
    if (state.Axes) DrawAxes(Obj, scales);
  }
  WriteAt(0, kStatusRow, platform::Cp866FromUtf8(StatusLine(state)));
  if (state.Help) DrawHelp(HelpLines(state.English));
}

std::string ExploreReport(TExploreView& view) {
  std::string text;
  const std::array<const TInstrument*, 5> order = std::as_const(view.Parts).InDrawingOrder();
  const std::array<TDistribution, 5>& laws = LawsOf(view);
  const std::array<double, 5>& distances = FindDistances(view);
  for (std::size_t b = 0; b < order.size(); ++b) {
    text += BlockText(*order[b]);
    text += "law E = " + Fixed(laws[b].Mean(), 5) + '\n';
    text += "law S = " + Fixed(laws[b].Sigma(), 5) + '\n';
    text += "D = " + Fixed(distances[b], 5) + '\n';
  }
  return text;
}

}  // namespace program
