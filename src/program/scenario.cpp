/*
 * Fills five instruments with measurements and draws them on the graphics screen. FillInstruments
 * simulates the three basic quantities first, because the pooled diameters are picked from the two
 * diameters, and the weight from the pooled diameters and the thickness. The picks continue the
 * same random stream, so reordering these steps changes the numbers. ShowInstruments then moves
 * one window over the screen, with DropWnd and RaiseWnd shifting it between a quantity's two
 * plots. Demonstrate enters graphics before any of this and sounds the closing signal after it.
 */
#include "program/scenario.h"

#include <cstdio>

#include "graph/graph.h"
#include "keyboard/keyboard.h"
#include "platform/console.h"
#include "platform/cp866.h"
#include "program/series_hook.h"
#include "program/startup.h"
#include "support/random.h"

namespace program {
namespace {

using instrum::PInstrument;
using instrum::TInstrument;
using instrum::TInstrumentWindow;
using instrum::TInstrumFloat;

// The closing signal: 2,000 Hz for 3 tenths of a second.
constexpr std::uint16_t kToneHz = 2000;
constexpr std::uint16_t kToneTenths = 3;

// The gap between the two windows of a quantity, as a fraction of the screen height: 0.03 in
// extended precision (its exact value, so that a wider long double holds the same number).
constexpr support::Extended kWindowGap = 0xf.5c28f5c28f5c28fp-9L;

PInstrument NewInstrument(const char* utf8_name, std::uint16_t count) {
  return TInstrument::Init(count, platform::Cp866FromUtf8(utf8_name));
}

// The initializers follow the member order of TInstruments, so Names[2] goes to the pooled
// diameters and Names[3] to the thickness; in drawing order these two are swapped.
TInstruments NewInstruments(const TScenarioSetup& setup) {
  return {NewInstrument(setup.Names[0], setup.Count), NewInstrument(setup.Names[1], setup.Count),
          NewInstrument(setup.Names[2], setup.Count), NewInstrument(setup.Names[3], setup.Count),
          NewInstrument(setup.Names[4], setup.Count)};
}

void SetColors(TInstrument& Obj, std::uint16_t graph_color) {
  Obj.SetGraphColor(graph_color);
  Obj.SetBorderColor(graph::Yellow);
}

void Simulate(const TScenarioSetup& setup, std::size_t basic, TInstrument& Obj,
              std::uint16_t graph_color) {
  SetColors(Obj, graph_color);
  setup.Simulate(basic, Obj);
  const TInstrumFloat first = Obj.GetMeasure(1);
  // Stored only if the hook changed the value, so with the unchanged value the table is not
  // written again.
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

// The text block of the instrument drawn `block`-th, at its place.
void ShowBlock(std::size_t block, const TInstrument& Obj, devices::Backend& backend) {
  ShowParameters(kTextPlaces[block].X, kTextPlaces[block].Y, Obj, backend);
}

// A measurement number drawn from 1 to count.
std::uint16_t PickBelow(std::uint16_t count) {
  return static_cast<std::uint16_t>(1 + support::RandomBelow(count));
}

// Odd slots from the first diameter (never its last measurement), even slots from the second.
void FillTwoDiametersSum(const TInstruments& parts, std::uint16_t slots) {
  // The counter is wider than `slots`: 16 bits would wrap before passing a limit of 65,535, and
  // the loop would not end. Each pass fills slots i and i + 1, so for 2,000 slots the last pass
  // starts at 1999.
  for (std::uint32_t i = 1; i <= slots; i += 2) {
    // One less than the count keeps the last measurement out of the draw: of 2,000, numbers 1 to
    // 1999 can be picked.
    const auto first = static_cast<std::uint16_t>(CountOf(*parts.Diameter1) - 1);
    parts.TwoDiametersSum->SetMeasure(static_cast<std::uint16_t>(i),
                                      parts.Diameter1->GetMeasure(PickBelow(first)));
    const std::uint16_t second = CountOf(*parts.Diameter2);
    parts.TwoDiametersSum->SetMeasure(static_cast<std::uint16_t>(i + 1),
                                      parts.Diameter2->GetMeasure(PickBelow(second)));
  }
}

// Each slot the product of a picked pooled diameter and a picked thickness, in extended
// precision and stored: that is the single-precision product, since the extended significand
// has more than twice single's bits plus two.
void FillWeight(const TInstruments& parts, std::uint16_t slots) {
  for (std::uint32_t i = 1; i <= slots; ++i) {
    // The two picks stand in separate statements to fix their order in the random stream; inside
    // one product the compiler could evaluate either first.
    const TInstrumFloat x1 =
        parts.TwoDiametersSum->GetMeasure(PickBelow(CountOf(*parts.TwoDiametersSum)));
    const TInstrumFloat x2 = parts.Thickness->GetMeasure(PickBelow(CountOf(*parts.Thickness)));
    parts.Weight->SetMeasure(static_cast<std::uint16_t>(i), x1 * x2);
  }
}

std::string Fixed5(TInstrumFloat value) {
  // The longest finite single-precision value has 39 digits before the point; with sign, point and
  // five decimals that makes 46 characters, so 64 bytes also hold the terminating zero.
  char text[64];
  const int size = std::snprintf(text, sizeof text, "%5.5f", static_cast<double>(value));
  return std::string(text, static_cast<std::size_t>(size));
}

}  // namespace

std::array<const TInstrument*, 5> TInstruments::InDrawingOrder() const {
  return {Diameter1.get(), Diameter2.get(), Thickness.get(), TwoDiametersSum.get(), Weight.get()};
}

std::array<TInstrument*, 5> TInstruments::InDrawingOrder() {
  return {Diameter1.get(), Diameter2.get(), Thickness.get(), TwoDiametersSum.get(), Weight.get()};
}

void DropWnd(TInstrumentWindow& Wnd) {
  // The sum stays in extended precision until it is stored: a Top of 0 with a Height of 0.12
  // becomes about 0.15.
  Wnd.Top = support::Stored(static_cast<support::Extended>(Wnd.Top) + Wnd.Height + kWindowGap);
}

void RaiseWnd(TInstrumentWindow& Wnd) {
  Wnd.Top = support::Stored(static_cast<support::Extended>(Wnd.Top) - Wnd.Height - kWindowGap);
}

void SetLaw(TInstrument& Obj, const TBasicQuantity& quantity, int slot) {
  theory::GiveLaw(Obj, quantity.Law, slot);
  Obj.SetMinValue(quantity.Range.Min);
  Obj.SetMaxValue(quantity.Range.Max);
}

void GotoXY(std::uint8_t x, std::uint8_t y) {
  // The row is passed before the column, the reverse of this function's own parameters: x 1, y 8
  // gives row 9, column 2.
  video::SetCursorPosition(video::GetActivePage(), static_cast<std::uint8_t>(y + 1),
                           static_cast<std::uint8_t>(x + 1));
}

std::array<std::string, 3> ParameterLines(const TInstrument& Obj) {
  const TInstrument::TStatistics statistics = Obj.GetStatistics();
  // The name is already in code page 866, converted when the instrument was created, and the other
  // two lines are plain ASCII, so nothing is converted here.
  return {Obj.Name, "E = " + Fixed5(statistics.E), "S = " + Fixed5(statistics.Sigma)};
}

void ShowParameters(std::uint8_t X, std::uint8_t Y, const TInstrument& Obj,
                    devices::Backend& backend) {
  const std::array<std::string, 3> lines = ParameterLines(Obj);
  for (std::size_t row = 0; row < lines.size(); ++row) {
    // The lines carry no newline, so the cursor is placed anew for each one; the first block, at Y
    // 8, takes rows 9 to 11.
    GotoXY(X, static_cast<std::uint8_t>(Y + row));
    console::Write(lines[row]);
  }
  backend.Present();
}

TScenarioSetup DemonstrationSetup(bool english) {
  return TScenarioSetup{
      .Count = Measures,
      .Names = english ? kEnglishNames : kDemonstrationNames,
      .Simulate =
          [](std::size_t basic, TInstrument& Obj) {
            // The index also serves as the law's slot, so each basic quantity has a slot of its
            // own should its law be a triangular one.
            SetLaw(Obj, kDemonstrationLaws[basic], static_cast<int>(basic));
            Obj.DoMeasurementsSeries();
          },
  };
}

TInstruments FillInstruments(const TScenarioSetup& setup) {
  TInstruments parts = NewInstruments(setup);
  Simulate(setup, 0, *parts.Diameter1, graph::Green);
  Simulate(setup, 1, *parts.Diameter2, graph::Green);
  // Index 2 counts basic quantities, not names: it selects the third law, while the thickness has
  // its name from Names[3].
  Simulate(setup, 2, *parts.Thickness, graph::Blue);
  FillTwoDiametersSum(parts, setup.Count);
  SetColors(*parts.TwoDiametersSum, graph::LightGreen);
  FillWeight(parts, setup.Count);
  SetColors(*parts.Weight, graph::Cyan);
  return parts;
}

void ShowInstruments(TInstruments& parts, devices::Backend& backend) {
  TInstrumentWindow Wnd{0.0f, 0.0f, 0.25f, 0.12f};

  ShowPlots(*parts.Diameter1, Wnd, backend);
  RaiseWnd(Wnd);
  ShowBlock(0, *parts.Diameter1, backend);

  Wnd.Left = 0.35f;
  ShowPlots(*parts.Diameter2, Wnd, backend);
  RaiseWnd(Wnd);
  ShowBlock(1, *parts.Diameter2, backend);

  Wnd.Left = 0.7f;
  ShowPlots(*parts.Thickness, Wnd, backend);
  ShowBlock(2, *parts.Thickness, backend);

  // No RaiseWnd is needed after the thickness, since Top is set outright here for the lower row of
  // plots.
  Wnd.Top = 0.5f;
  Wnd.Width = 0.4f;
  Wnd.Left = 0.0f;
  ShowPlots(*parts.TwoDiametersSum, Wnd, backend);
  RaiseWnd(Wnd);
  ShowBlock(3, *parts.TwoDiametersSum, backend);

  Wnd.Left = 0.5f;
  ShowPlots(*parts.Weight, Wnd, backend);
  ShowBlock(4, *parts.Weight, backend);
}

TInstruments RunScenario(devices::Backend& backend) {
  return RunScenario(backend, DemonstrationSetup());
}

TInstruments RunScenario(devices::Backend& backend, const TScenarioSetup& setup) {
  TInstruments parts = FillInstruments(setup);
  ShowInstruments(parts, backend);
  return parts;
}

void PlayClosingSignal() {
  keyboard::Play(kToneHz, kToneTenths);
}

std::optional<TInstruments> Demonstrate(devices::Backend* backend, bool english) {
  // VgaStartup is called before the null test so that a run without a backend also writes the
  // failure line; testing the pointer first would skip it.
  if (!VgaStartup() || backend == nullptr) return std::nullopt;
  TInstruments parts = RunScenario(*backend, DemonstrationSetup(english));
  PlayClosingSignal();
  return parts;
}

}  // namespace program
