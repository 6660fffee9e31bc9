// The instrument: one measured quantity of the part. It holds the table of a series of measured
// values, the distribution law from which a series is simulated with its parameters and value
// range, and the window and colours in which the series is plotted.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "support/extended.h"

namespace instrum {

using TInstrumFloat = float;

enum TDistributeFunctionType : std::uint8_t {
  dftUnknown = 0,   // no law chosen
  dftGauss = 1,     // normal
  dftRelay = 2,     // Rayleigh
  dftMaxwell = 3,   // Maxwell
  dftHarmonic = 4,  // arcsine law of a harmonic oscillation
  dftSmooth = 5,    // uniform
  dftUser = 6,      // a law given by a user function
};

// A density supplied by the user of the type: the density at x.
using TUserDistributeFunction = TInstrumFloat (*)(TInstrumFloat x);

// Flags of FSettings: which parameters and bounds have been given.
inline constexpr std::uint16_t gSmoothLeftSide = 0x0001;
inline constexpr std::uint16_t gSmoothRightSide = 0x0002;
inline constexpr std::uint16_t gGaussCenterValue = 0x0004;
inline constexpr std::uint16_t gGaussSigma = 0x0008;
inline constexpr std::uint16_t gHarmonicCenter = 0x0010;
inline constexpr std::uint16_t gHarmonicDeflection = 0x0020;
inline constexpr std::uint16_t gRelayLightSpeed = 0x0040;
inline constexpr std::uint16_t gMaxwellLightSpeed = 0x0080;
inline constexpr std::uint16_t gMinValue = 0x0100;
inline constexpr std::uint16_t gMaxValue = 0x0200;

// What each law needs before a series can be generated.
inline constexpr std::uint16_t gsMinMax = 0x0300;
inline constexpr std::uint16_t gsAllGauss = 0x030C;
inline constexpr std::uint16_t gsAllRelay = 0x0240;
inline constexpr std::uint16_t gsAllMaxwell = 0x0280;
inline constexpr std::uint16_t gsAllHarmonic = 0x0030;
inline constexpr std::uint16_t gsAllSmooth = 0x0003;
inline constexpr std::uint16_t gsAllUser = 0x0200;

// All flags of a law but the named parameter's own: what that parameter's setter keeps.
inline constexpr std::uint16_t gsGaussCenterValue = 0x0308;
inline constexpr std::uint16_t gsGaussSigma = 0x0304;
inline constexpr std::uint16_t gsHarmonicCenterValue = 0x0320;
inline constexpr std::uint16_t gsHarmonicDeflection = 0x0310;
inline constexpr std::uint16_t gsGaussMinValue = 0x020C;
inline constexpr std::uint16_t gsGaussMaxValue = 0x010C;
inline constexpr std::uint16_t gsHarmonicMinValue = 0x0230;
inline constexpr std::uint16_t gsHarmonicMaxValue = 0x0130;
inline constexpr std::uint16_t gsRelayLightSpeed = 0x0300;
inline constexpr std::uint16_t gsRelayMinValue = 0x0240;
inline constexpr std::uint16_t gsRelayMaxValue = 0x0140;
inline constexpr std::uint16_t gsMaxwellLightSpeed = 0x0300;
inline constexpr std::uint16_t gsMaxwellMinValue = 0x0280;
inline constexpr std::uint16_t gsMaxwellMaxValue = 0x0180;
inline constexpr std::uint16_t gsSmoothLeftSide = 0x0302;
inline constexpr std::uint16_t gsSmoothRightSide = 0x0301;
inline constexpr std::uint16_t gsSmoothMinValue = 0x0203;
inline constexpr std::uint16_t gsSmoothMaxValue = 0x0103;

// A window as fractions of the screen's largest x and y coordinates (639 and 479).
struct TInstrumentWindow {
  TInstrumFloat Left;
  TInstrumFloat Top;
  TInstrumFloat Width;
  TInstrumFloat Height;
};

// The table of measured values; entry 1 is PMeasuresTable[0].
using TMeasuresTable = TInstrumFloat[];

class TInstrument;
using PInstrument = std::unique_ptr<TInstrument>;

class TInstrument {
 public:
  // Largest number of entries the table can be asked for.
  static constexpr std::uint16_t MaxCount = 16381;
  // Largest block, in bytes, that the table may take.
  static constexpr std::size_t MaxBlock = 65520;
  // Longest name kept, in bytes of code page 866.
  static constexpr std::size_t MaxNameLength = 255;

  // The quantity's name in code page 866, printed beside its plots.
  std::string Name;

  // Creates an instrument with a table for (about) MeasurementCount values: 0 asks for 100,
  // 1 to 9 for ten times as many; short memory gives a smaller table.
  static PInstrument Init(std::uint16_t MeasurementCount, std::string_view sName);

  std::int16_t GetMeasurementCount() const;

  TDistributeFunctionType SetDistributeFunctionType(TDistributeFunctionType F);
  void SetGaussCenterValue(TInstrumFloat CenterValue);
  void SetGaussSigma(TInstrumFloat Sigma);
  void SetHarmonicCenterValue(TInstrumFloat CenterValue);
  void SetHarmonicDeflection(TInstrumFloat Deflection);
  // Parameters of the Rayleigh, Maxwell, uniform and user laws, in the same scheme.
  void SetRelayLightSpeed(TInstrumFloat LightSpeed);
  void SetMaxwellLightSpeed(TInstrumFloat LightSpeed);
  void SetSmoothLeftSide(TInstrumFloat LeftSide);
  void SetSmoothRightSide(TInstrumFloat RightSide);
  void SetUserFunction(TUserDistributeFunction UserFunction);
  void SetMinValue(TInstrumFloat MinValue);
  TInstrumFloat GetMinValue() const;
  void SetMaxValue(TInstrumFloat MaxValue);
  TInstrumFloat GetMaxValue() const;
  bool AllParametersInstalled() const;

  void DoMeasurementsSeries();

  TInstrumFloat GetMeasure(std::uint16_t Index) const;
  // Entries 1 to FMeasurementCount, read-only: for scans over the whole table.
  std::span<const TInstrumFloat> Measures() const {
    return {PMeasuresTable.get(), FMeasurementCount};
  }
  TInstrumFloat SetMeasure(std::uint16_t Index, TInstrumFloat Measure);

  void SetGraphColor(std::uint16_t Color);
  void SetBorderColor(std::uint16_t Color);
  void SetInstrumentWindow(TInstrumentWindow Window);
  void ShowDistributeFunction();
  void ShowDistributeLaw();

  TInstrumFloat GetE() const;
  TInstrumFloat GetSigma() const;

  // Read-only views of the state, for tests and invariant checks.
  TDistributeFunctionType DistributeFunctionType() const { return FDistributeFunctionType; }
  std::uint16_t Settings() const { return FSettings; }
  TInstrumFloat ParameterA() const { return FA; }
  TInstrumFloat ParameterB() const { return FB; }
  TInstrumFloat BoundMin() const { return Fmin; }
  TInstrumFloat BoundMax() const { return Fmax; }
  TUserDistributeFunction UserFunction() const { return FUserFunction; }
  const TInstrumentWindow& Window() const { return FWindow; }
  std::uint16_t GraphColor() const { return FGraphColor; }
  std::uint16_t BorderColor() const { return FBorderColor; }
  std::uint16_t BackColor() const { return FBackColor; }

  // The density of the current law at x; -1.0 for a law without one.
  TInstrumFloat AnyFunc(TInstrumFloat x) const;

  // The frame rectangle that PaintWindow draws for the current window, in screen pixels.
  struct TFrame {
    std::uint16_t L, T, R, B;
  };
  TFrame Frame() const;

  // The screen mapping of one plot.
  struct TScreenParm {
    std::uint16_t GX, GY;
    TInstrumFloat ScaleX, ScaleY, WBottom;
    std::uint16_t ScrnWLeft, ScrnWTop, ScrnWRight, ScrnWBottom;
  };

  // How a plot of the current table in the current window maps values and counts to pixels, for
  // drawing over it: its value range, the width of its steps, its vertical full scale and its
  // screen mapping. Truncates: the histogram converts with Trunc where the distribution function
  // rounds.
  struct TPlotScale {
    TInstrumFloat Xmin, Xmax, dY, YScaleDivisor;
    bool Truncates;
    TScreenParm Parm;
  };
  // nullopt where the plot draws no curve. Each makes FGraphColor the current colour, as
  // SetGetScrnParm does.
  std::optional<TPlotScale> DistributeLawScale() const;
  std::optional<TPlotScale> DistributeFunctionScale() const;
  // The abscissae of the steps that the plot draws, in order.
  std::vector<TInstrumFloat> StepAbscissae(const TPlotScale& scale) const;
  struct TPixel {
    std::uint16_t X, Y;
  };
  // Where the plot puts the top of a step at abscissa Y with count Count, limited to its
  // drawable area.
  TPixel StepPixel(const TPlotScale& scale, TInstrumFloat Y, support::Extended Count) const;

 private:
  TInstrument() = default;

  std::uint16_t AllocateMemory(std::uint16_t NumbersCount);
  TInstrumFloat Gauss(TInstrumFloat x) const;
  TInstrumFloat Relay(TInstrumFloat x) const;
  TInstrumFloat Maxwell(TInstrumFloat x) const;
  TInstrumFloat Harmonic(TInstrumFloat x) const;
  TInstrumFloat Smooth(TInstrumFloat x) const;
  TInstrumFloat User(TInstrumFloat x) const;
  void CheckMinMax();
  static void CheckColor(std::uint16_t& Color);
  void PaintWindow() const;
  TScreenParm SetGetScrnParm(TInstrumFloat Xmin, TInstrumFloat Xmax,
                             TInstrumFloat YScaleDivisor) const;
  // The point of abscissa Y and count Count, converted to pixels by Convert and limited to the
  // drawable area.
  TPixel MapStep(const TScreenParm& P, TInstrumFloat Xmin, TInstrumFloat Y, support::Extended Count,
                 std::int32_t (*Convert)(support::Extended)) const;
  // Draws one step of a plot: the vertical line from its mapped point down to the bottom row.
  void DrawStep(const TScreenParm& P, TInstrumFloat Xmin, TInstrumFloat Y, support::Extended Count,
                std::int32_t (*Convert)(support::Extended)) const;

  std::uint16_t FMeasurementCount = 0;
  TInstrumFloat FA = 0.0f;
  TInstrumFloat FB = 0.0f;
  TInstrumFloat Fmin = 0.0f;
  TInstrumFloat Fmax = 0.0f;
  std::unique_ptr<TMeasuresTable> PMeasuresTable;
  TDistributeFunctionType FDistributeFunctionType = dftUnknown;
  std::uint16_t FSettings = 0;
  TUserDistributeFunction FUserFunction = nullptr;
  TInstrumentWindow FWindow{0.0f, 0.0f, 1.0f, 1.0f};
  std::uint16_t FGraphColor = 15;
  std::uint16_t FBorderColor = 1;
  std::uint16_t FBackColor = 0;
};

// The table's length as a 16-bit count, the way the plots and the scenario loop over it.
inline std::uint16_t CountOf(const TInstrument& inst) {
  return static_cast<std::uint16_t>(inst.GetMeasurementCount());
}

}  // namespace instrum
