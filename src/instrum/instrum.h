// The instrument: one measured quantity of the part. It holds the table of a series of measured
// values, the distribution law from which a series is simulated with its parameters and value
// range, and the window and colours in which the series is plotted.
#pragma once

#include <cstddef>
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

// What an operation of the model gives when it has no value to give: never a measurement or a
// bound, which are not negative.
inline constexpr TInstrumFloat kNoValue = -1.0f;

// The laws. Four words in the names of laws, densities, setters and flags mean:
//   Relay       the Rayleigh law;
//   Smooth      the uniform law;
//   Harmonic    the arcsine law of a harmonic oscillation;
//   LightSpeed  the scale parameter of the Rayleigh and Maxwell laws.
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

// What each law needs before a series can be generated: its own parameters and the bounds it has
// no default for. The arcsine and uniform laws derive both bounds from their parameters; the
// Rayleigh, Maxwell and user laws have 0 as their default lower bound.
inline constexpr std::uint16_t gsMinMax = gMinValue | gMaxValue;
inline constexpr std::uint16_t gsAllGauss = gGaussCenterValue | gGaussSigma | gsMinMax;
inline constexpr std::uint16_t gsAllRelay = gRelayLightSpeed | gMaxValue;
inline constexpr std::uint16_t gsAllMaxwell = gMaxwellLightSpeed | gMaxValue;
inline constexpr std::uint16_t gsAllHarmonic = gHarmonicCenter | gHarmonicDeflection;
inline constexpr std::uint16_t gsAllSmooth = gSmoothLeftSide | gSmoothRightSide;
inline constexpr std::uint16_t gsAllUser = gMaxValue;

// All flags of a law but the named parameter's own: what that parameter's setter keeps.
inline constexpr std::uint16_t gsGaussCenterValue = gGaussSigma | gsMinMax;
inline constexpr std::uint16_t gsGaussSigma = gGaussCenterValue | gsMinMax;
inline constexpr std::uint16_t gsHarmonicCenterValue = gHarmonicDeflection | gsMinMax;
inline constexpr std::uint16_t gsHarmonicDeflection = gHarmonicCenter | gsMinMax;
inline constexpr std::uint16_t gsRelayLightSpeed = gsMinMax;
inline constexpr std::uint16_t gsMaxwellLightSpeed = gsMinMax;
inline constexpr std::uint16_t gsSmoothLeftSide = gSmoothRightSide | gsMinMax;
inline constexpr std::uint16_t gsSmoothRightSide = gSmoothLeftSide | gsMinMax;
// The same for the bounds. They belong to the published set of masks, but no setter uses them:
// SetMinValue and SetMaxValue keep every flag.
inline constexpr std::uint16_t gsGaussMinValue = gGaussCenterValue | gGaussSigma | gMaxValue;
inline constexpr std::uint16_t gsGaussMaxValue = gGaussCenterValue | gGaussSigma | gMinValue;
inline constexpr std::uint16_t gsHarmonicMinValue =
    gHarmonicCenter | gHarmonicDeflection | gMaxValue;
inline constexpr std::uint16_t gsHarmonicMaxValue =
    gHarmonicCenter | gHarmonicDeflection | gMinValue;
inline constexpr std::uint16_t gsRelayMinValue = gRelayLightSpeed | gMaxValue;
inline constexpr std::uint16_t gsRelayMaxValue = gRelayLightSpeed | gMinValue;
inline constexpr std::uint16_t gsMaxwellMinValue = gMaxwellLightSpeed | gMaxValue;
inline constexpr std::uint16_t gsMaxwellMaxValue = gMaxwellLightSpeed | gMinValue;
inline constexpr std::uint16_t gsSmoothMinValue = gSmoothLeftSide | gSmoothRightSide | gMaxValue;
inline constexpr std::uint16_t gsSmoothMaxValue = gSmoothLeftSide | gSmoothRightSide | gMinValue;

// The published values of the masks.
static_assert(gsMinMax == 0x0300 && gsAllGauss == 0x030C && gsAllRelay == 0x0240);
static_assert(gsAllMaxwell == 0x0280 && gsAllHarmonic == 0x0030 && gsAllSmooth == 0x0003);
static_assert(gsAllUser == 0x0200);
static_assert(gsGaussCenterValue == 0x0308 && gsGaussSigma == 0x0304);
static_assert(gsHarmonicCenterValue == 0x0320 && gsHarmonicDeflection == 0x0310);
static_assert(gsRelayLightSpeed == 0x0300 && gsMaxwellLightSpeed == 0x0300);
static_assert(gsSmoothLeftSide == 0x0302 && gsSmoothRightSide == 0x0301);
static_assert(gsGaussMinValue == 0x020C && gsGaussMaxValue == 0x010C);
static_assert(gsHarmonicMinValue == 0x0230 && gsHarmonicMaxValue == 0x0130);
static_assert(gsRelayMinValue == 0x0240 && gsRelayMaxValue == 0x0140);
static_assert(gsMaxwellMinValue == 0x0280 && gsMaxwellMaxValue == 0x0180);
static_assert(gsSmoothMinValue == 0x0203 && gsSmoothMaxValue == 0x0103);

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
  // The uniform law's left side accepts 0, as SetMinValue does; the right side must exceed it.
  void SetSmoothLeftSide(TInstrumFloat LeftSide);
  void SetSmoothRightSide(TInstrumFloat RightSide);
  void SetUserFunction(TUserDistributeFunction UserFunction);
  void SetMinValue(TInstrumFloat MinValue);
  TInstrumFloat GetMinValue() const;
  void SetMaxValue(TInstrumFloat MaxValue);
  TInstrumFloat GetMaxValue() const;
  bool AllParametersInstalled() const;

  void DoMeasurementsSeries();

  // Inline, as SetMeasure: the scenario's picks call both four times per slot of the derived
  // quantities.
  TInstrumFloat GetMeasure(std::uint16_t Index) const {
    if (Index < 1 || Index > FMeasurementCount) return kNoValue;
    return PMeasuresTable[Index - 1u];
  }
  // Entries 1 to FMeasurementCount, read-only: for scans over the whole table.
  std::span<const TInstrumFloat> Measures() const {
    return {PMeasuresTable.get(), FMeasurementCount};
  }
  TInstrumFloat SetMeasure(std::uint16_t Index, TInstrumFloat Measure) {
    if (Index < 1 || Index > FMeasurementCount || !(Measure >= 0.0f)) return kNoValue;
    PMeasuresTable[Index - 1u] = Measure;
    return Measure;
  }

  void SetGraphColor(std::uint16_t Color);
  void SetBorderColor(std::uint16_t Color);
  void SetInstrumentWindow(TInstrumentWindow Window);
  // Despite the names: ShowDistributeFunction draws the histogram (one bar per half pixel),
  void ShowDistributeFunction();
  // and ShowDistributeLaw the filled empirical distribution function (measurements below x).
  void ShowDistributeLaw();

  // The mean, and the population standard deviation about it, of entries 1 to FMeasurementCount;
  // -1.0 for an instrument without entries.
  TInstrumFloat GetE() const;
  TInstrumFloat GetSigma() const;
  // Both at once, the mean computed only once: the same values as GetE and GetSigma.
  struct TStatistics {
    TInstrumFloat E, Sigma;
  };
  TStatistics GetStatistics() const;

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
  TPixel StepPixel(const TPlotScale& scale, TInstrumFloat Y, double Count) const;

  // How a plot converts a pixel coordinate to an integer: rounding or truncation, in extended
  // precision or from a double-precision approximation where that decides.
  struct TConversion;

 private:
  TInstrument() = default;

  std::uint16_t AllocateMemory(std::uint16_t NumbersCount);
  // SetMeasure for a drawn value at an index known to be in the table: a value below 0 (or NaN)
  // leaves the entry as it was.
  void StoreDrawn(std::int64_t Index, TInstrumFloat Measure) {
    if (Measure >= 0.0f) PMeasuresTable[static_cast<std::size_t>(Index - 1)] = Measure;
  }
  TInstrumFloat Gauss(TInstrumFloat x) const;
  TInstrumFloat Relay(TInstrumFloat x) const;
  TInstrumFloat Maxwell(TInstrumFloat x) const;
  TInstrumFloat Harmonic(TInstrumFloat x) const;
  TInstrumFloat Smooth(TInstrumFloat x) const;
  TInstrumFloat User(TInstrumFloat x) const;
  void CheckMinMax();
  static void CheckColor(std::uint16_t& Color);
  void PaintWindow() const;
  TInstrumFloat SigmaAbout(TInstrumFloat E) const;
  TScreenParm SetGetScrnParm(TInstrumFloat Xmin, TInstrumFloat Xmax,
                             TInstrumFloat YScaleDivisor) const;
  // The scale of the histogram (true) or of the distribution function's plot (false).
  std::optional<TPlotScale> PlotScale(bool histogram) const;
  // The point of abscissa Y and count Count, converted to pixels by Convert and limited to the
  // drawable area.
  TPixel MapStep(const TScreenParm& P, TInstrumFloat Xmin, TInstrumFloat Y, double Count,
                 const TConversion& Convert) const;
  // Draws one step of a plot: the vertical line from its mapped point down to the bottom row.
  void DrawStep(const TScreenParm& P, TInstrumFloat Xmin, TInstrumFloat Y, double Count,
                const TConversion& Convert) const;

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
