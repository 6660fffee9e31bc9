// The measurement side of the instrument: the table, the law with its parameters and range, the
// densities, the generation of a series and its statistics.
//
// All arithmetic is done in extended precision; a value is rounded to TInstrumFloat only where it
// is kept in a TInstrumFloat variable (the Stored calls), since several results depend on exactly
// where those roundings happen.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>

#include "instrum/instrum.h"
#include "support/convert.h"
#include "support/extended.h"
#include "support/heap.h"
#include "support/random.h"
#include "support/stored_shortcuts.h"

namespace instrum {
namespace {

using support::Extended;
using support::Stored;

// Short decimal forms of sqrt(2 pi), sqrt(2 / pi) and pi, held in extended precision: 2.5066283,
// 0.7978845 and 3.1415926 rounded to a 64-bit significand. They are written as those exact values
// because a decimal long double literal rounds differently where long double is wider.
constexpr Extended kSqrtTwoPi = 0xa.06c991aee98cf6fp-2L;
constexpr Extended kSqrtTwoOverPi = 0xc.c4228997c3d684p-4L;
constexpr Extended kPi = 0xc.90fda6896c24ec5p-2L;
// The second rounded to double, for the Maxwell law's factor computed in double precision.
constexpr double kSqrtTwoOverPiRounded =
    static_cast<double>(static_cast<long double>(kSqrtTwoOverPi));

// Lowest exponents of the normal law and of the Rayleigh and Maxwell laws.
constexpr TInstrumFloat kGaussLowestExponent = -100.0f;
constexpr TInstrumFloat kRelayLowestExponent = -99.0f;

bool Contains(std::uint16_t settings, std::uint16_t mask) {
  return (settings & mask) == mask;
}

// The next interval end, accumulated in single precision: the extended-precision sum, stored. A
// sum of two singles rounded to the extended format and then to single is the single-precision
// sum, since the extended significand has more than twice single's bits plus two.
TInstrumFloat NextIntervalEnd(TInstrumFloat X1, TInstrumFloat dX) {
  return X1 + dX;
}

// Runs the interval-end recurrence alone: true when X2 passes Xmax while growing at every step,
// within a number of intervals that a sound range never needs. A range of zero width, or an
// interval width too small to move X2 in single precision, gives false.
bool IntervalsReachEnd(TInstrumFloat X1, TInstrumFloat dX, TInstrumFloat Xmax, std::uint16_t N) {
  const std::int64_t limit = 4 * std::int64_t{N} + 16;
  for (std::int64_t k = 0; k < limit; ++k) {
    const TInstrumFloat X2 = NextIntervalEnd(X1, dX);
    if (X2 > Xmax) return true;
    if (!(X2 > X1)) return false;
    X1 = X2;
  }
  return false;
}

// The interval ends of a series, X1 + dX and then each stored sum plus dX again, up to the first
// beyond Xmax, with the density at each. They are computed a batch at a time, ends first and then
// their densities: the densities of a batch do not depend on each other, so the processor
// overlaps their long chains of arithmetic, where one at a time they would wait on each other.
class TIntervalEnds {
 public:
  TIntervalEnds(const TInstrument& instrument, TInstrumFloat X1, TInstrumFloat dX,
                TInstrumFloat Xmax)
      : instrument_(instrument), last_(X1), dX_(dX), Xmax_(Xmax) {}

  void Next() {
    if (++taken_ >= count_) Refill();
  }
  TInstrumFloat X() const { return X_[taken_]; }
  TInstrumFloat Y() const { return Y_[taken_]; }

 private:
  static constexpr std::size_t kBatch = 32;

  void Refill() {
    count_ = 0;
    taken_ = 0;
    do {
      last_ = NextIntervalEnd(last_, dX_);
      X_[count_++] = last_;
    } while (count_ < kBatch && !(last_ > Xmax_));
    for (std::size_t k = 0; k < count_; ++k) Y_[k] = instrument_.AnyFunc(X_[k]);
  }

  const TInstrument& instrument_;
  TInstrumFloat last_, dX_, Xmax_;
  std::array<TInstrumFloat, kBatch> X_{}, Y_{};
  std::size_t count_ = 0, taken_ = 0;
};

// v := RandomFraction * width + start, stored.
TInstrumFloat RandomValue(TInstrumFloat width, TInstrumFloat start) {
  return support::StoredScaledFraction(support::RandomFractionAsDouble(), width, start);
}

// The exponent held at its lowest value: below it the laws take exp(lowest).
TInstrumFloat AtLeast(TInstrumFloat e, TInstrumFloat lowest) {
  return e < lowest ? lowest : e;
}

// The exponent of the Rayleigh and Maxwell laws: -(x * x / 2 / a / a), stored. Rounding to
// nearest is symmetric, so that is the normal law's exponent -x * x / 2 / a / a.
TInstrumFloat RelayExponent(TInstrumFloat x, TInstrumFloat a) {
  return support::StoredGaussExponent(x, a);
}

}  // namespace

// ---- Construction and table ----------------------------------------------------------------

PInstrument TInstrument::Init(std::uint16_t MeasurementCount, std::string_view sName) {
  PInstrument instrument(new TInstrument());
  if (MeasurementCount == 0) MeasurementCount = 100;
  if (MeasurementCount < 10) MeasurementCount = static_cast<std::uint16_t>(MeasurementCount * 10);
  instrument->FMeasurementCount = instrument->AllocateMemory(MeasurementCount);
  instrument->Name = std::string(sName.substr(0, MaxNameLength));
  return instrument;
}

std::uint16_t TInstrument::AllocateMemory(std::uint16_t NumbersCount) {
  NumbersCount = std::min(NumbersCount, MaxCount);
  const std::size_t MaxMem = std::min(support::LargestFreeBlock(), MaxBlock);
  if (MaxMem / sizeof(TInstrumFloat) < NumbersCount) {
    NumbersCount = static_cast<std::uint16_t>(MaxMem / sizeof(TInstrumFloat));
  }
  if (NumbersCount > 0) PMeasuresTable = std::make_unique<TMeasuresTable>(NumbersCount);
  return NumbersCount;
}

std::int16_t TInstrument::GetMeasurementCount() const {
  return static_cast<std::int16_t>(FMeasurementCount);
}

// ---- Law, parameters and range -------------------------------------------------------------

TDistributeFunctionType TInstrument::SetDistributeFunctionType(TDistributeFunctionType F) {
  const TDistributeFunctionType previous = FDistributeFunctionType;
  if (F == previous) return previous;
  FDistributeFunctionType = (F >= dftGauss && F <= dftUser) ? F : dftUnknown;
  FSettings = 0;
  return previous;
}

void TInstrument::SetGaussCenterValue(TInstrumFloat CenterValue) {
  if (FDistributeFunctionType != dftGauss || !(CenterValue > 0.0f)) return;
  FB = CenterValue;
  FSettings = (FSettings & gsGaussCenterValue) | gGaussCenterValue;
}

void TInstrument::SetGaussSigma(TInstrumFloat Sigma) {
  if (FDistributeFunctionType != dftGauss || !(Sigma > 0.0f)) return;
  FA = Sigma;
  FSettings = (FSettings & gsGaussSigma) | gGaussSigma;
}

void TInstrument::SetHarmonicCenterValue(TInstrumFloat CenterValue) {
  if (FDistributeFunctionType != dftHarmonic || !(CenterValue > 0.0f)) return;
  if ((FSettings & gHarmonicDeflection) != 0 && !(FA <= CenterValue)) return;
  FB = CenterValue;
  FSettings = (FSettings & gsHarmonicCenterValue) | gHarmonicCenter;
}

void TInstrument::SetHarmonicDeflection(TInstrumFloat Deflection) {
  if (FDistributeFunctionType != dftHarmonic || !(Deflection > 0.0f)) return;
  if ((FSettings & gHarmonicCenter) != 0 && !(Deflection <= FB)) return;
  FA = Deflection;
  FSettings = (FSettings & gsHarmonicDeflection) | gHarmonicDeflection;
}

void TInstrument::SetRelayLightSpeed(TInstrumFloat LightSpeed) {
  if (FDistributeFunctionType != dftRelay || !(LightSpeed > 0.0f)) return;
  FA = LightSpeed;
  FSettings = (FSettings & gsRelayLightSpeed) | gRelayLightSpeed;
}

void TInstrument::SetMaxwellLightSpeed(TInstrumFloat LightSpeed) {
  if (FDistributeFunctionType != dftMaxwell || !(LightSpeed > 0.0f)) return;
  FA = LightSpeed;
  FSettings = (FSettings & gsMaxwellLightSpeed) | gMaxwellLightSpeed;
}

void TInstrument::SetSmoothLeftSide(TInstrumFloat LeftSide) {
  if (FDistributeFunctionType != dftSmooth || !(LeftSide >= 0.0f)) return;
  if ((FSettings & gSmoothRightSide) != 0 && !(LeftSide < FB)) return;
  FA = LeftSide;
  FSettings = (FSettings & gsSmoothLeftSide) | gSmoothLeftSide;
}

void TInstrument::SetSmoothRightSide(TInstrumFloat RightSide) {
  if (FDistributeFunctionType != dftSmooth || !(RightSide > 0.0f)) return;
  if ((FSettings & gSmoothLeftSide) != 0 && !(FA < RightSide)) return;
  FB = RightSide;
  FSettings = (FSettings & gsSmoothRightSide) | gSmoothRightSide;
}

void TInstrument::SetUserFunction(TUserDistributeFunction Function) {
  if (FDistributeFunctionType != dftUser || Function == nullptr) return;
  FUserFunction = Function;
}

void TInstrument::SetMinValue(TInstrumFloat MinValue) {
  if (!(MinValue >= 0.0f)) return;
  Fmin = MinValue;
  CheckMinMax();
  FSettings |= gMinValue;
}

void TInstrument::SetMaxValue(TInstrumFloat MaxValue) {
  if (!(MaxValue > 0.0f)) return;
  Fmax = MaxValue;
  CheckMinMax();
  FSettings |= gMaxValue;
}

void TInstrument::CheckMinMax() {
  if (Contains(FSettings, gsMinMax) && Fmin > Fmax) std::swap(Fmin, Fmax);
}

TInstrumFloat TInstrument::GetMinValue() const {
  const bool given = (FSettings & gMinValue) != 0;
  switch (FDistributeFunctionType) {
    case dftRelay:
    case dftMaxwell:
    case dftUser:
      return given ? Fmin : 0.0f;
    case dftHarmonic:
      if (!Contains(FSettings, gsAllHarmonic)) return kNoValue;
      if (given) return Fmin;
      // The centre minus the deflection, moved inwards by one n-th of the width 2 * FA.
      if (FMeasurementCount == 0) return kNoValue;
      return Stored((static_cast<Extended>(FB) - FA) + Extended{2.0L} * FA / FMeasurementCount);
    case dftSmooth: {
      if ((FSettings & gSmoothLeftSide) == 0) return kNoValue;
      const TInstrumFloat candidate = given ? Fmin : FA;
      return candidate <= FA ? FA : candidate;
    }
    default:
      return given ? Fmin : kNoValue;
  }
}

TInstrumFloat TInstrument::GetMaxValue() const {
  const bool given = (FSettings & gMaxValue) != 0;
  switch (FDistributeFunctionType) {
    case dftHarmonic:
      if (!Contains(FSettings, gsAllHarmonic)) return kNoValue;
      if (given) return Fmax;
      if (FMeasurementCount == 0) return kNoValue;
      return Stored((static_cast<Extended>(FB) + FA) - Extended{2.0L} * FA / FMeasurementCount);
    case dftSmooth: {
      if ((FSettings & gSmoothRightSide) == 0) return kNoValue;
      const TInstrumFloat candidate = given ? Fmax : FB;
      return candidate >= FB ? FB : candidate;
    }
    default:
      return given ? Fmax : kNoValue;
  }
}

bool TInstrument::AllParametersInstalled() const {
  switch (FDistributeFunctionType) {
    case dftUnknown:
      return Contains(FSettings, gsMinMax);
    case dftGauss:
      return Contains(FSettings, gsAllGauss);
    case dftRelay:
      return Contains(FSettings, gsAllRelay);
    case dftMaxwell:
      return Contains(FSettings, gsAllMaxwell);
    case dftHarmonic:
      return Contains(FSettings, gsAllHarmonic);
    case dftSmooth:
      return Contains(FSettings, gsAllSmooth);
    case dftUser:
      return FUserFunction != nullptr && Contains(FSettings, gsAllUser);
  }
  return false;
}

// ---- Densities -----------------------------------------------------------------------------

// The differences in the densities are single-precision subtractions of singles, for the reason
// given at NextIntervalEnd.

// A series asks for the density at thousands of points with one sigma, and most of them lie so
// far in the tails that the exponent stops at its lowest value, where the density is one number.
// So the thread keeps the factor 1 / (sqrt(2 pi) sigma) of the last sigma, and the density at the
// lowest exponent once it was needed: the same values, without the division and the exponential.
TInstrumFloat TInstrument::Gauss(TInstrumFloat x) const {
  struct TLastSigma {
    TInstrumFloat sigma;
    Extended factor;
    bool has_floor;
    TInstrumFloat floor;
  };
  thread_local TLastSigma last{std::numeric_limits<TInstrumFloat>::quiet_NaN(), 0.0L, false, 0.0f};
  if (!(last.sigma == FA)) last = {FA, 1.0L / (kSqrtTwoPi * FA), false, 0.0f};
  const TInstrumFloat d = x - FB;
  const TInstrumFloat e = support::StoredGaussExponent(d, FA);
  if (!(e <= kGaussLowestExponent)) return support::StoredScaledExp(last.factor, e);
  if (!last.has_floor) {
    last.floor = support::StoredScaledExp(last.factor, kGaussLowestExponent);
    last.has_floor = true;
  }
  return last.floor;
}

TInstrumFloat TInstrument::Relay(TInstrumFloat x) const {
  if (x < 0.0f) return 0.0f;
  const TInstrumFloat e = RelayExponent(x, FA);
  return support::StoredScaledExp(static_cast<double>(x) / FA / FA,
                                  AtLeast(e, kRelayLowestExponent),
                                  [this, x] { return static_cast<Extended>(x) / FA / FA; });
}

TInstrumFloat TInstrument::Maxwell(TInstrumFloat x) const {
  if (x < 0.0f) return 0.0f;
  const TInstrumFloat e = RelayExponent(x, FA);
  return support::StoredScaledExp(kSqrtTwoOverPiRounded * x * x / FA / FA / FA,
                                  AtLeast(e, kRelayLowestExponent),
                                  [this, x] { return kSqrtTwoOverPi * x * x / FA / FA / FA; });
}

TInstrumFloat TInstrument::Harmonic(TInstrumFloat x) const {
  const TInstrumFloat D = std::fabs(x - FB);
  if (D >= FA) return 0.0f;
  return support::StoredArcsineDensity(FA, D, kPi);
}

TInstrumFloat TInstrument::Smooth(TInstrumFloat /*x*/) const {
  return support::StoredReciprocalOfDifference(FB, FA);
}

TInstrumFloat TInstrument::User(TInstrumFloat x) const {
  if (FUserFunction == nullptr) return kNoValue;
  const TInstrumFloat y = FUserFunction(x);
  return (std::isfinite(y) && y >= 0.0f) ? y : 0.0f;
}

TInstrumFloat TInstrument::AnyFunc(TInstrumFloat x) const {
  switch (FDistributeFunctionType) {
    case dftGauss:
      return Gauss(x);
    case dftRelay:
      return Relay(x);
    case dftMaxwell:
      return Maxwell(x);
    case dftHarmonic:
      return Harmonic(x);
    case dftSmooth:
      return Smooth(x);
    case dftUser:
      return User(x);
    case dftUnknown:
      break;
  }
  return kNoValue;
}

// ---- Series generation ---------------------------------------------------------------------

void TInstrument::DoMeasurementsSeries() {
  if (!AllParametersInstalled()) return;
  support::SeedFromClock();
  const std::uint16_t N = FMeasurementCount;
  if (N == 0) return;

  TInstrumFloat X1 = GetMinValue();
  const TInstrumFloat Xmax = GetMaxValue();
  if (X1 < 0.0f || Xmax < 0.0f) return;
  TInstrumFloat dX = Stored((static_cast<Extended>(Xmax) - X1) / N);
  const TInstrumFloat dX2 = Stored(static_cast<Extended>(dX) / 2.0L);
  if (!IntervalsReachEnd(X1, dX, Xmax, N)) return;

  // Indices and counts are wide: an interval may expect far more values than the table holds.
  std::int64_t i = 1;
  // The fill span runs from the first non-empty interval's left end: where the very first
  // interval already has values, that is the range minimum (never 0 below it, which would put
  // fill values outside the range).
  TInstrumFloat begX = X1;
  TInstrumFloat endX = 0.0f;
  TInstrumFloat X2;
  // The density at an interval's left end is the one just computed at the previous interval's
  // right end, the same point: a density is a function of the point alone, so it is evaluated
  // once per interval end.
  TInstrumFloat Y1 = AnyFunc(X1);
  TIntervalEnds ends(*this, X1, dX, Xmax);
  do {
    ends.Next();
    X2 = ends.X();
    const TInstrumFloat Y2 = ends.Y();
    const TInstrumFloat P = support::StoredExpectedCount(Y1, Y2, dX2, N);
    // A negative count (no density, or a conversion without value) gives no values.
    const std::int64_t RP = std::max<std::int64_t>(support::RoundSingleToNearest(P), 0);
    if (RP > 0) endX = X2;
    if (RP == 0 && endX == 0.0f) begX = X2;
    // RP + 1 draws for indices i to i + RP. The last one is always replaced, by the first value
    // of the next interval or of the fill (no drawn value is negative, so each is stored), and
    // those beyond N would be dropped: those draws are skipped. Most intervals have RP = 0 and
    // store nothing at all.
    const std::int64_t last = i + RP;
    const std::int64_t lastKept = std::min<std::int64_t>(last - 1, N);
    for (std::int64_t j = i; j <= lastKept; ++j) StoreDrawn(j, RandomValue(dX, X1));
    support::SkipDraws(static_cast<std::uint64_t>(last - std::max(i - 1, lastKept)));
    i = last;
    X1 = X2;
    Y1 = Y2;
  } while (!(X2 > Xmax));

  dX = Stored(static_cast<Extended>(endX) - begX);
  for (std::int64_t j = i; j <= N; ++j) StoreDrawn(j, RandomValue(dX, begX));
}

// ---- Statistics ----------------------------------------------------------------------------

// The running sum and the quotient are single-precision operations on single-precision operands,
// done here directly in single precision: rounding the exact result to the extended format first
// and then to single gives the same value, because the extended significand has more than twice
// single's bits plus two, so that first rounding can never move a result across a tie of single.
TInstrumFloat TInstrument::GetE() const {
  const std::span<const TInstrumFloat> table = Measures();
  if (table.empty()) return kNoValue;
  TInstrumFloat E = 0.0f;
  for (const TInstrumFloat v : table) E += v;
  return E / static_cast<TInstrumFloat>(table.size());
}

// The deviation K is such a single-precision difference. The sum of squares is not: it adds the
// exact 48-bit square K * K, and no single-precision operation rounds that sum as the extended
// format and then single do, so it keeps the extended arithmetic's result (found in double
// precision wherever that gives the same single).
TInstrumFloat TInstrument::SigmaAbout(TInstrumFloat E) const {
  const std::span<const TInstrumFloat> table = Measures();
  TInstrumFloat S = 0.0f;
  for (const TInstrumFloat v : table) {
    const TInstrumFloat K = v - E;
    S = support::StoredAddedSquare(S, K);
  }
  return Stored(support::Sqrt(static_cast<Extended>(S) / table.size()));
}

TInstrumFloat TInstrument::GetSigma() const {
  return GetStatistics().Sigma;
}

TInstrument::TStatistics TInstrument::GetStatistics() const {
  if (FMeasurementCount == 0) return {kNoValue, kNoValue};
  const TInstrumFloat E = GetE();
  return {E, SigmaAbout(E)};
}

}  // namespace instrum
