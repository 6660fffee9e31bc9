// What the explore mode shows, and what each key changes: for every basic quantity its law with
// a centre and a spread, the number of measurements, the clock reading the series are seeded
// from, the sampling scheme, and the layers shown over the demonstration's screen.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "devices/devices.h"
#include "instrum/instrum.h"
#include "instrum/theory.h"
#include "program/scenario.h"
#include "support/random.h"

namespace program {

// The numbers of measurements that Down and Up step through.
inline constexpr std::array<std::uint16_t, 8> kExploreCounts{100,  200,  500,   1000,
                                                             2000, 5000, 10000, 16000};

// A basic quantity: its law, the centre (the law's mean) and spread (its standard deviation) that
// the law keeps when it is changed, and the demonstration's top of its value range. Rayleigh and
// Maxwell laws have one parameter only: they keep the centre, and their spread follows from it.
struct TQuantityLaw {
  instrum::TDistributeFunctionType Type;
  double Centre;
  double Spread;
  float MaxValue;

  bool operator==(const TQuantityLaw&) const = default;
};

// The instrument's parameters for a quantity's law (the meaning of FA and FB), as singles.
struct TLawParameters {
  float A, B;
  float MaxValue;  // the top of the value range: the demonstration's, or more if the law needs it
};

TLawParameters ParametersOf(const TQuantityLaw& law);
// The law with exactly the parameters the instrument is given.
theory::TLaw TheoryOf(const TQuantityLaw& law);
// Whether the instrument's setters accept the law's parameters.
bool Valid(const TQuantityLaw& law);

enum class TSampling { kStratified, kIndependent };

struct TExploreState {
  std::array<TQuantityLaw, kBasicQuantities> Basic{};
  std::size_t Selected = 0;
  std::size_t CountIndex = 4;  // 2,000
  support::TTimeOfDay Clock{};
  TSampling Sampling = TSampling::kStratified;
  bool Theory = false;
  bool Axes = false;
  bool English = false;
  bool Help = false;

  std::uint16_t Count() const { return kExploreCounts[CountIndex]; }

  bool operator==(const TExploreState&) const = default;
};

// The demonstration's laws, N = 2,000, stratified sampling, nothing shown over the screen.
TExploreState InitialExploreState(support::TTimeOfDay clock, bool english);

enum class TKeyEffect {
  kRedraw,  // the state changed, or may have: draw anew
  kQuit,    // Esc or Q
};

// Applies one key. Every key but H and F1 also closes the help overlay.
TKeyEffect ApplyKey(TExploreState& state, devices::TKeyCode key);

// The reading one hundredth of a second later, through midnight.
support::TTimeOfDay NextReading(support::TTimeOfDay t);

}  // namespace program
