/*
 * Turns key presses into changes of the explore state, and the state into the setup of an
 * experiment. A change to a law is made on a copy and put to Refusal first, so a refused one
 * leaves the law as it was and comes back as a note. ApplyKey clears that note at the next key.
 */
#include "program/explore_state.h"

#include <algorithm>

#include "program/explore_text.h"

namespace program {
namespace {

using enum instrum::TDistributeFunctionType;

// The help texts give this step as 10 %, so they must change with it.
constexpr double kSpreadStep = 0.1;
// The narrowest and widest spreads, as shares of the centre.
constexpr double kNarrowestSpread = 1e-3;
constexpr double kWidestSpread = 1.0;

bool OneParameter(instrum::TDistributeFunctionType type) {
  return type == dftRelay || type == dftMaxwell;
}

TQuantityLaw FromDemonstration(const TBasicQuantity& quantity) {
  return {quantity.Law.Type, theory::Mean(quantity.Law), theory::Sigma(quantity.Law)};
}

// The law after `type` in the order of the enumeration, from normal to the user law and round.
instrum::TDistributeFunctionType NextType(instrum::TDistributeFunctionType type) {
  return type >= dftUser ? dftGauss : static_cast<instrum::TDistributeFunctionType>(type + 1);
}

// Skips the types that Refusal turns down for this centre and spread. The search ends at the
// latest back at the current type, so it relies on the current law being acceptable itself. The
// stored spread is left alone even for a one-parameter law, ready for the next law that uses it.
TNote NextLaw(TQuantityLaw& law) {
  TQuantityLaw next = law;
  do {
    next.Type = NextType(next.Type);
  } while (Refusal(next) != TNote::kNone);
  law = next;
  return OneParameter(law.Type) ? TNote::kSpreadKept : TNote::kNone;
}

TNote ScaleSpread(TQuantityLaw& law, double factor) {
  TQuantityLaw scaled = law;
  scaled.Spread *= factor;
  const TNote refusal = Refusal(scaled);
  if (refusal == TNote::kNone) law = scaled;
  return refusal;
}

// The sum is taken in int so that a step down from index 0 gives -1 and is clamped to 0, where an
// unsigned index would wrap round.
void StepCount(TExploreState& state, int step) {
  const int last = static_cast<int>(kExploreCounts.size()) - 1;
  state.CountIndex =
      static_cast<std::size_t>(std::clamp(static_cast<int>(state.CountIndex) + step, 0, last));
}

}  // namespace

theory::TLaw TheoryOf(const TQuantityLaw& law) {
  return theory::LawWith(law.Type, law.Centre, law.Spread);
}

// For a centre of 560 the spread must lie from 0.56 to 560. The comparisons are negated so that a
// NaN spread is refused too.
TNote Refusal(const TQuantityLaw& law) {
  if (!(law.Spread >= kNarrowestSpread * law.Centre)) return TNote::kTooNarrow;
  if (!(law.Spread <= kWidestSpread * law.Centre)) return TNote::kTooWide;
  const theory::TLaw own = TheoryOf(law);
  if (!theory::Settable(own) || theory::Cdf(own, 0.0) > kLargestShareBelowZero) {
    return TNote::kBelowZero;
  }
  return TNote::kNone;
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

// Leaves out the selection, the note and the layers: switching those gives an equal setup, which
// lets TExploreScreens::Draw reuse its view.
TExperimentSetup ExperimentOf(const TExploreState& state) {
  return {.Laws = {TheoryOf(state.Basic[0]), TheoryOf(state.Basic[1]), TheoryOf(state.Basic[2])},
          .Count = state.Count(),
          .Clock = state.Clock,
          .Sampling = state.Sampling,
          .Names = QuantityNames(state.English)};
}

// Each field that overflows is zeroed and carries into the next: 23:59:59.99 runs through every
// step to 00:00:00.00.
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

// The old help flag is read before it is cleared, or H could not close the overlay. Keys without a
// meaning here also clear the help and the note, and ask for a redraw. Letters are matched as
// capitals.
TKeyEffect ApplyKey(TExploreState& state, devices::TKeyCode key) {
  const bool help = state.Help;
  state.Help = false;
  state.Note = TNote::kNone;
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
      state.Note = NextLaw(selected);
      break;
    case devices::kKeyLeft:
      state.Note = ScaleSpread(selected, 1.0 - kSpreadStep);
      break;
    case devices::kKeyRight:
      state.Note = ScaleSpread(selected, 1.0 + kSpreadStep);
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
