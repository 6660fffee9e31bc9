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
#include "instrum/theory.h"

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

// A value range as the instrument is given it, by SetMinValue and SetMaxValue.
struct TValueRange {
  instrum::TInstrumFloat Min, Max;
};

// A basic quantity simulated from its law over a value range.
struct TBasicQuantity {
  theory::TLaw Law;
  TValueRange Range;
};

// Gives the instrument the quantity's law (its type, then its parameters; the triangular law's
// density in `slot`) and then its value range.
void SetLaw(instrum::TInstrument& Obj, const TBasicQuantity& quantity, int slot = 0);

// The first diameter, the second diameter and the thickness: the arcsine law of centre 360 and
// deflection 40, the normal laws of centre 560 and sigma 20 and of centre 10 and sigma 2, each
// over a range from 0.
inline constexpr std::size_t kBasicQuantities = 3;
inline constexpr std::array<TBasicQuantity, kBasicQuantities> kDemonstrationLaws{{
    {{instrum::dftHarmonic, 40.0, 360.0}, {0.0f, 2000.0f}},
    {{instrum::dftGauss, 20.0, 560.0}, {0.0f, 1000.0f}},
    {{instrum::dftGauss, 2.0, 10.0}, {0.0f, 150.0f}},
}};

// The quantities' names in UTF-8, in the order of creation: the diameters, the pooled diameters,
// the thickness, the weight; the demonstration's own, and in English.
inline constexpr std::array<const char*, 5> kDemonstrationNames{
    "Диаметр 1", "Диаметр 2", "Сумма диаметров", "Толщина", "Вес"};
inline constexpr std::array<const char*, 5> kEnglishNames{
    "Diameter 1", "Diameter 2", "Pooled diameters", "Thickness", "Weight"};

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

// The demonstration's setup, its names in English where `english` says so.
TScenarioSetup DemonstrationSetup(bool english = false);

// Creates the five instruments and fills them: the basic quantities through the setup, in
// order, then the pooled diameters and the weight from picks that continue the random stream.
// Nothing is drawn: it touches neither the screen nor the console, so several threads may run it
// at once, each with its own random state.
TInstruments FillInstruments(const TScenarioSetup& setup);

// Draws and reports the five instruments, presenting the screen after each plot and each text
// block. Graphics must be active.
void ShowInstruments(TInstruments& parts, devices::Backend& backend);

// FillInstruments, then ShowInstruments; the demonstration's own setup where none is given.
TInstruments RunScenario(devices::Backend& backend, const TScenarioSetup& setup);
TInstruments RunScenario(devices::Backend& backend);

// The closing signal: 2,000 Hz for 3 tenths of a second.
void PlayClosingSignal();

// Enters graphics on the display chosen before, runs the scenario (its names in English where
// `english` says so) and sounds the closing signal. Without a screen (no backend, or its display
// gives none) writes the start-up failure line and gives nullopt.
std::optional<TInstruments> Demonstrate(devices::Backend* backend, bool english = false);

}  // namespace program
