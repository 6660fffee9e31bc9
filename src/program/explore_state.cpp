#include "program/explore_state.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "support/extended.h"

namespace program {
namespace {

using enum instrum::TDistributeFunctionType;

constexpr double kSpreadStep = 0.1;
// The value range reaches at least this far into the law's upper tail.
constexpr double kUpperTail = 1e-9;

// Half-widths of the bounded laws in units of their standard deviation.
const double kArcsineHalfWidth = std::numbers::sqrt2;
const double kUniformHalfWidth = std::sqrt(3.0);
const double kTriangularHalfWidth = std::sqrt(6.0);

// Means of the Rayleigh and Maxwell laws in units of their scale.
const double kRayleighMean = std::sqrt(std::numbers::pi / 2.0);
const double kMaxwellMean = 2.0 * std::sqrt(2.0 / std::numbers::pi);

float Single(double v) {
  return support::Stored(v);
}

struct TPair {
  float A, B;
};

TPair LawPair(const TQuantityLaw& law) {
  const double c = law.Centre;
  const double s = law.Spread;
  switch (law.Type) {
    case dftGauss:
      return {Single(s), Single(c)};
    case dftRelay:
      return {Single(c / kRayleighMean), 0.0f};
    case dftMaxwell:
      return {Single(c / kMaxwellMean), 0.0f};
    case dftHarmonic:
      return {Single(s * kArcsineHalfWidth), Single(c)};
    case dftSmooth:
      return {Single(c - s * kUniformHalfWidth), Single(c + s * kUniformHalfWidth)};
    default:
      return {Single(s * kTriangularHalfWidth), Single(c)};
  }
}

TQuantityLaw FromDemonstration(const TBasicLaw& law) {
  const double spread =
      law.Type == dftHarmonic ? law.Spread / kArcsineHalfWidth : double{law.Spread};
  return {law.Type, law.CenterValue, spread, law.MaxValue};
}

// The law after `law` in the order of the enumeration, from normal to the user law and round.
instrum::TDistributeFunctionType NextType(instrum::TDistributeFunctionType type) {
  return type >= dftUser ? dftGauss : static_cast<instrum::TDistributeFunctionType>(type + 1);
}

void NextLaw(TQuantityLaw& law) {
  TQuantityLaw next = law;
  do {
    next.Type = NextType(next.Type);
  } while (!Valid(next));
  law = next;
}

bool OneParameter(const TQuantityLaw& law) {
  return law.Type == dftRelay || law.Type == dftMaxwell;
}

void ScaleSpread(TQuantityLaw& law, double factor) {
  TQuantityLaw scaled = law;
  (OneParameter(law) ? scaled.Centre : scaled.Spread) *= factor;
  if (Valid(scaled)) law = scaled;
}

void StepCount(TExploreState& state, int step) {
  const int last = static_cast<int>(kExploreCounts.size()) - 1;
  state.CountIndex =
      static_cast<std::size_t>(std::clamp(static_cast<int>(state.CountIndex) + step, 0, last));
}

}  // namespace

TLawParameters ParametersOf(const TQuantityLaw& law) {
  const TPair pair = LawPair(law);
  const theory::TLaw own{law.Type, pair.A, pair.B};
  const double reach = theory::Quantile(own, 1.0 - kUpperTail);
  return {pair.A, pair.B, std::max(law.MaxValue, Single(std::ceil(reach)))};
}

theory::TLaw TheoryOf(const TQuantityLaw& law) {
  const TPair pair = LawPair(law);
  return {law.Type, pair.A, pair.B};
}

bool Valid(const TQuantityLaw& law) {
  const TPair pair = LawPair(law);
  if (!(pair.A > 0.0f) || !std::isfinite(pair.A) || !std::isfinite(pair.B)) return false;
  switch (law.Type) {
    case dftGauss:
      return pair.B > 0.0f;
    case dftHarmonic:
    case dftUser:
      return pair.A <= pair.B;
    case dftSmooth:
      return pair.A < pair.B;
    default:
      return true;
  }
}

TExploreState InitialExploreState(support::TTimeOfDay clock, bool english) {
  TExploreState state;
  for (std::size_t i = 0; i < kBasicQuantities; ++i) {
    state.Basic[i] = FromDemonstration(kDemonstrationLaws[i]);
  }
  state.Clock = clock;
  state.English = english;
  return state;
}

support::TTimeOfDay NextReading(support::TTimeOfDay t) {
  if (++t.Hundredths < 100) return t;
  t.Hundredths = 0;
  if (++t.Seconds < 60) return t;
  t.Seconds = 0;
  if (++t.Minutes < 60) return t;
  t.Minutes = 0;
  t.Hours = static_cast<std::uint8_t>((t.Hours + 1) % 24);
  return t;
}

TKeyEffect ApplyKey(TExploreState& state, devices::TKeyCode key) {
  const bool help = state.Help;
  state.Help = false;
  TQuantityLaw& selected = state.Basic[state.Selected];
  switch (key) {
    case 'H':
    case devices::kKeyF1:
      state.Help = !help;
      break;
    case devices::kKeySpace:
      state.Clock = NextReading(state.Clock);
      break;
    case 'T':
      state.Theory = !state.Theory;
      break;
    case 'I':
      state.Sampling = state.Sampling == TSampling::kStratified ? TSampling::kIndependent
                                                                : TSampling::kStratified;
      break;
    case '1':
    case '2':
    case '3':
      state.Selected = static_cast<std::size_t>(key - '1');
      break;
    case 'L':
      NextLaw(selected);
      break;
    case devices::kKeyLeft:
      ScaleSpread(selected, 1.0 - kSpreadStep);
      break;
    case devices::kKeyRight:
      ScaleSpread(selected, 1.0 + kSpreadStep);
      break;
    case devices::kKeyDown:
      StepCount(state, -1);
      break;
    case devices::kKeyUp:
      StepCount(state, +1);
      break;
    case 'A':
      state.Axes = !state.Axes;
      break;
    case 'E':
      state.English = !state.English;
      break;
    case 'Q':
    case devices::kKeyEscape:
      return TKeyEffect::kQuit;
    default:
      break;
  }
  return TKeyEffect::kRedraw;
}

}  // namespace program
