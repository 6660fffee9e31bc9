// The demonstration: five quantities of one manufactured part, three simulated from their laws and
// two derived from random picks of those measurements, each drawn as a distribution function over
// a histogram with its name, mean and standard deviation beneath.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "devices/devices.h"
#include "instrum/instrum.h"

namespace program {

// Measurements requested for every instrument.
inline constexpr std::uint16_t Measures = 2000;

struct TInstruments {
  instrum::PInstrument Diameter1;
  instrum::PInstrument Diameter2;
  instrum::PInstrument TwoDiametersSum;
  instrum::PInstrument Thickness;
  instrum::PInstrument Weight;

  // In the order they are drawn on the screen.
  std::array<const instrum::TInstrument*, 5> InDrawingOrder() const;
  std::array<instrum::TInstrument*, 5> InDrawingOrder();
};

// Moves the window down by its own height and a gap of 0.03 of the screen height.
void DropWnd(instrum::TInstrumentWindow& Wnd);
// Moves the window up by its own height and the gap; not always back to exactly where it was.
void RaiseWnd(instrum::TInstrumentWindow& Wnd);

// Puts the text cursor of the active page at row y + 1, column x + 1.
void GotoXY(std::uint8_t x, std::uint8_t y);

// The three text lines shown for an instrument, in code page 866: its name, "E = " with the
// mean and "S = " with the standard deviation, both with five decimals.
std::array<std::string, 3> ParameterLines(const instrum::TInstrument& Obj);

// Writes the three lines at column X + 1, rows Y + 1 to Y + 3, presenting the screen after them.
void ShowParameters(std::uint8_t X, std::uint8_t Y, const instrum::TInstrument& Obj,
                    devices::Backend& backend);

// A basic quantity simulated from its law: the law's two parameters and the top of its value
// range (the bottom is 0 for all of them).
struct TBasicLaw {
  instrum::TDistributeFunctionType Type;
  instrum::TInstrumFloat CenterValue;
  instrum::TInstrumFloat Spread;  // the harmonic deflection or the Gauss sigma
  instrum::TInstrumFloat MaxValue;
};

// Sets the parameters of a law other than the Gauss and harmonic laws.
using TOtherLawSetter = std::function<void(instrum::TInstrument& Obj)>;

// Gives the instrument the law's type, its parameters and the value range from 0 to MaxValue. A
// Gauss or harmonic law's parameters are CenterValue and Spread; those of any other law are set
// by `set_other`, between the type and the range.
void SetLaw(instrum::TInstrument& Obj, const TBasicLaw& law, const TOtherLawSetter& set_other = {});

// The first diameter, the second diameter and the thickness.
inline constexpr std::size_t kBasicQuantities = 3;
inline constexpr std::array<TBasicLaw, kBasicQuantities> kDemonstrationLaws{{
    {instrum::dftHarmonic, 360.0f, 40.0f, 2000.0f},
    {instrum::dftGauss, 560.0f, 20.0f, 1000.0f},
    {instrum::dftGauss, 10.0f, 2.0f, 150.0f},
}};

// The quantities' names in UTF-8, in the order of creation: the diameters, the pooled diameters,
// the thickness, the weight.
inline constexpr std::array<const char*, 5> kDemonstrationNames{
    "Диаметр 1", "Диаметр 2", "Сумма диаметров", "Толщина", "Вес"};

// Where each text block stands, as ShowParameters(X, Y), in drawing order.
struct TTextPlace {
  std::uint8_t X, Y;
};
inline constexpr std::array<TTextPlace, 5> kTextPlaces{
    {{1, 8}, {30, 8}, {58, 8}, {1, 23}, {41, 23}}};

// How the scenario's quantities come about; the demonstration's own is DemonstrationSetup().
struct TScenarioSetup {
  std::uint16_t Count = Measures;  // the measurements of every instrument
  // In UTF-8 and in the order of creation: the diameters, the pooled diameters, the thickness,
  // the weight.
  std::array<const char*, 5> Names{};
  // Gives basic quantity `basic` (0 to 2, as in kDemonstrationLaws) its law and range and fills
  // its table.
  std::function<void(std::size_t basic, instrum::TInstrument& Obj)> Simulate;
};

TScenarioSetup DemonstrationSetup();

// Creates, fills, draws and reports the five instruments, presenting the screen after each plot
// and each text block. Graphics must be active.
TInstruments RunScenario(devices::Backend& backend, const TScenarioSetup& setup);
// Creates and fills the five instruments as RunScenario does, from the same random stream, and
// draws nothing: it touches neither the screen nor the console, so several threads may run it at
// once, each with its own random state.
TInstruments MeasureScenario(const TScenarioSetup& setup);
TInstruments RunScenario(devices::Backend& backend);

// The closing signal: 2,000 Hz for 3 tenths of a second.
void PlayClosingSignal();

// Enters graphics on the display chosen before, runs the scenario and sounds the closing signal.
// Without a screen (no backend, or its display gives none) writes the start-up failure line and
// gives nullopt.
std::optional<TInstruments> Demonstrate(devices::Backend* backend);

}  // namespace program
