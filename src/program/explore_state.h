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
#include "program/explore_experiment.h"
#include "program/scenario.h"
#include "support/random.h"

namespace program {

// The numbers of measurements that Down and Up step through.
inline constexpr std::array<std::uint16_t, 8> kExploreCounts{100,  200,  500,   1000,
                                                             2000, 5000, 10000, 16000};

// The largest share of its values that a law may put below 0, which no measurement can be: a
// spread that would put more there is refused. A series of 16,000 would show a tenth of this
// share at a distance of 0.0001 from its law, a hundredth of the 5 % critical value.
inline constexpr double kLargestShareBelowZero = 1e-3;

// A basic quantity: the type of its law, and the centre (the law's mean) and spread (its
// standard deviation) that the law is made with. The Rayleigh and Maxwell laws have one parameter
// only: they take the spread, their mean follows from it, and the centre is kept for the next
// law.
struct TQuantityLaw {
  instrum::TDistributeFunctionType Type;
  double Centre;
  double Spread;
};

// The law with exactly the parameters the instrument is given.
theory::TLaw TheoryOf(const TQuantityLaw& law);

// What the last key did not do, or did not keep, for the selected quantity.
enum class TNote {
  kNone,
  kSpreadKept,  // a law with one parameter took the spread, and its mean is its own
  kBelowZero,   // refused: the law would put values below 0
  kTooNarrow,   // refused: a spread below a thousandth of the centre
  kTooWide,     // refused: a spread above the centre
};

// Why a quantity's law cannot be had (kNone: it can).
TNote Refusal(const TQuantityLaw& law);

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
  TNote Note = TNote::kNone;

  std::uint16_t Count() const { return kExploreCounts[CountIndex]; }
};

// The demonstration's laws, N = 2,000, stratified sampling, nothing shown over the screen.
TExploreState InitialExploreState(support::TTimeOfDay clock, bool english);

// The experiment the state shows.
TExperimentSetup ExperimentOf(const TExploreState& state);

enum class TKeyEffect {
  kRedraw,  // the state changed, or may have: draw anew
  kQuit,    // Esc or Q
};

// Applies one key. Every key but H and F1 also closes the help overlay, and every key replaces
// the note of the one before.
TKeyEffect ApplyKey(TExploreState& state, devices::TKeyCode key);

// The reading one hundredth of a second later, through midnight.
support::TTimeOfDay NextReading(support::TTimeOfDay t);

}  // namespace program
