#include "program/scenario.h"

#include <cstdio>

#include "graph/graph.h"
#include "platform/console.h"
#include "platform/cp866.h"
#include "program/series_hook.h"
#include "support/random.h"

namespace program {
namespace {

using instrum::PInstrument;
using instrum::TInstrument;
using instrum::TInstrumentWindow;
using instrum::TInstrumFloat;

// The gap between the two windows of a quantity, as a fraction of the screen height: 0.03 in
// extended precision (its exact value, so that a wider long double holds the same number).
constexpr support::Extended kWindowGap = 0xf.5c28f5c28f5c28fp-9L;

// A quantity simulated from its law: the law's two parameters and the top of its value range
// (the bottom is 0 for all of them).
struct TLaw {
  instrum::TDistributeFunctionType Type;
  TInstrumFloat CenterValue;
  TInstrumFloat Spread;  // the harmonic deflection or the Gauss sigma
  TInstrumFloat MaxValue;
};

PInstrument NewInstrument(const char* utf8_name) {
  return TInstrument::Init(Measures, platform::Cp866FromUtf8(utf8_name));
}

void SetLaw(TInstrument& Obj, const TLaw& law) {
  Obj.SetDistributeFunctionType(law.Type);
  if (law.Type == instrum::dftHarmonic) {
    Obj.SetHarmonicCenterValue(law.CenterValue);
    Obj.SetHarmonicDeflection(law.Spread);
  } else {
    Obj.SetGaussCenterValue(law.CenterValue);
    Obj.SetGaussSigma(law.Spread);
  }
  Obj.SetMinValue(0.0f);
  Obj.SetMaxValue(law.MaxValue);
}

void SetColors(TInstrument& Obj, std::uint16_t graph_color) {
  Obj.SetGraphColor(graph_color);
  Obj.SetBorderColor(graph::Yellow);
}

void Simulate(TInstrument& Obj, const TLaw& law, std::uint16_t graph_color) {
  SetLaw(Obj, law);
  SetColors(Obj, graph_color);
  Obj.DoMeasurementsSeries();
  const TInstrumFloat first = Obj.GetMeasure(1);
  if (const TInstrumFloat after = AfterSeries(first); after != first) Obj.SetMeasure(1, after);
}

// The distribution function in Wnd, then the histogram in the window below it; Wnd is left on
// the lower window.
void ShowPlots(TInstrument& Obj, TInstrumentWindow& Wnd, devices::Backend& backend) {
  Obj.SetInstrumentWindow(Wnd);
  Obj.ShowDistributeLaw();
  backend.Present();
  DropWnd(Wnd);
  Obj.SetInstrumentWindow(Wnd);
  Obj.ShowDistributeFunction();
  backend.Present();
}

// A measurement number drawn from 1 to count.
std::uint16_t PickBelow(std::uint16_t count) {
  return static_cast<std::uint16_t>(1 + support::RandomBelow(count));
}

// Odd slots from the first diameter (never its last measurement), even slots from the second.
void FillTwoDiametersSum(const TInstruments& parts) {
  for (std::uint16_t i = 1; i <= Measures; i = static_cast<std::uint16_t>(i + 2)) {
    const auto first = static_cast<std::uint16_t>(CountOf(*parts.Diameter1) - 1);
    parts.TwoDiametersSum->SetMeasure(i, parts.Diameter1->GetMeasure(PickBelow(first)));
    const std::uint16_t second = CountOf(*parts.Diameter2);
    parts.TwoDiametersSum->SetMeasure(static_cast<std::uint16_t>(i + 1),
                                      parts.Diameter2->GetMeasure(PickBelow(second)));
  }
}

// Each slot the product of a picked pooled diameter and a picked thickness.
void FillWeight(const TInstruments& parts) {
  for (std::uint16_t i = 1; i <= Measures; ++i) {
    const TInstrumFloat x1 =
        parts.TwoDiametersSum->GetMeasure(PickBelow(CountOf(*parts.TwoDiametersSum)));
    const TInstrumFloat x2 = parts.Thickness->GetMeasure(PickBelow(CountOf(*parts.Thickness)));
    parts.Weight->SetMeasure(i, support::Stored(static_cast<support::Extended>(x1) * x2));
  }
}

std::string Fixed5(TInstrumFloat value) {
  char text[64];
  const int size = std::snprintf(text, sizeof text, "%5.5f", static_cast<double>(value));
  return std::string(text, static_cast<std::size_t>(size));
}

}  // namespace

std::array<const TInstrument*, 5> TInstruments::InDrawingOrder() const {
  return {Diameter1.get(), Diameter2.get(), Thickness.get(), TwoDiametersSum.get(), Weight.get()};
}

void DropWnd(TInstrumentWindow& Wnd) {
  Wnd.Top = support::Stored(static_cast<support::Extended>(Wnd.Top) + Wnd.Height + kWindowGap);
}

void RaiseWnd(TInstrumentWindow& Wnd) {
  Wnd.Top = support::Stored(static_cast<support::Extended>(Wnd.Top) - Wnd.Height - kWindowGap);
}

void GotoXY(std::uint8_t x, std::uint8_t y) {
  video::SetCursorPosition(video::GetActivePage(), static_cast<std::uint8_t>(y + 1),
                           static_cast<std::uint8_t>(x + 1));
}

std::array<std::string, 3> ParameterLines(const TInstrument& Obj) {
  return {Obj.Name, "E = " + Fixed5(Obj.GetE()), "S = " + Fixed5(Obj.GetSigma())};
}

void ShowParameters(std::uint8_t X, std::uint8_t Y, const TInstrument& Obj,
                    devices::Backend& backend) {
  const std::array<std::string, 3> lines = ParameterLines(Obj);
  for (std::size_t row = 0; row < lines.size(); ++row) {
    GotoXY(X, static_cast<std::uint8_t>(Y + row));
    console::Write(lines[row]);
  }
  backend.Present();
}

TInstruments RunScenario(devices::Backend& backend) {
  TInstruments parts{NewInstrument("Диаметр 1"), NewInstrument("Диаметр 2"),
                     NewInstrument("Сумма диаметров"), NewInstrument("Толщина"),
                     NewInstrument("Вес")};
  TInstrumentWindow Wnd{0.0f, 0.0f, 0.25f, 0.12f};

  Simulate(*parts.Diameter1, {instrum::dftHarmonic, 360.0f, 40.0f, 2000.0f}, graph::Green);
  ShowPlots(*parts.Diameter1, Wnd, backend);
  RaiseWnd(Wnd);
  ShowParameters(1, 8, *parts.Diameter1, backend);

  Wnd.Left = 0.35f;
  Simulate(*parts.Diameter2, {instrum::dftGauss, 560.0f, 20.0f, 1000.0f}, graph::Green);
  ShowPlots(*parts.Diameter2, Wnd, backend);
  RaiseWnd(Wnd);
  ShowParameters(30, 8, *parts.Diameter2, backend);

  Wnd.Left = 0.7f;
  Simulate(*parts.Thickness, {instrum::dftGauss, 10.0f, 2.0f, 150.0f}, graph::Blue);
  ShowPlots(*parts.Thickness, Wnd, backend);
  ShowParameters(58, 8, *parts.Thickness, backend);

  Wnd.Top = 0.5f;
  Wnd.Width = 0.4f;
  Wnd.Left = 0.0f;
  FillTwoDiametersSum(parts);
  SetColors(*parts.TwoDiametersSum, graph::LightGreen);
  ShowPlots(*parts.TwoDiametersSum, Wnd, backend);
  RaiseWnd(Wnd);
  ShowParameters(1, 23, *parts.TwoDiametersSum, backend);

  Wnd.Left = 0.5f;
  FillWeight(parts);
  SetColors(*parts.Weight, graph::Cyan);
  ShowPlots(*parts.Weight, Wnd, backend);
  ShowParameters(41, 23, *parts.Weight, backend);
  return parts;
}

}  // namespace program
