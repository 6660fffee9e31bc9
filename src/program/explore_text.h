// The explore mode's texts in English and in Russian (UTF-8; the console takes them in code page
// 866, whose lower half is ASCII, so the English texts need nothing the 8x16 font lacks), and the
// forms in which it writes its numbers.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "instrum/theory.h"
#include "program/explore_state.h"

namespace program {

// The five names in the order of creation, as TScenarioSetup::Names takes them.
const std::array<const char*, 5>& QuantityNames(bool english);

// The status line: the help key, then the clock reading, the sampling scheme and N (or, for one
// screen, what the last key refused or kept), whether theory is on, and the selected quantity
// with its law.
std::string StatusLine(const TExploreState& state);

// The help overlay, one line per key, then what the theory layer's numbers mean.
const std::vector<std::string>& HelpLines(bool english);

// "HH:MM:SS.cc".
std::string ClockText(support::TTimeOfDay t);

// The name of a law: "normal", "arcsine", ...; the pooled diameters' law is a "mixture" and the
// weight's a "product".
enum class TLawKind { kBasic, kMixture, kProduct };
std::string LawName(TLawKind kind, instrum::TDistributeFunctionType type, bool english);

// A law with its parameters as the report gives it, in English: "normal(560, 20)" (centre and
// sigma), "Rayleigh(30.5)" and "Maxwell(29.7)" (scale), "arcsine(360, 40)" (centre and
// deflection), "uniform(525.359, 594.641)" (ends), "triangular(560, 48.9898)" (centre and
// half-width). Parameters are singles: up to six significant digits, no trailing zeros.
std::string LawText(const theory::TLaw& law);

// A value with `decimals` decimals.
std::string Fixed(double value, int decimals);

// A value with `digits` significant digits, in fixed notation: a law's mean or deviation, from
// parameters that are singles, has six ("360.000", "28.2843", "0.0100000").
std::string Significant(double value, int digits);

// A standard uncertainty: two significant digits, but no more decimals than the five of E and S.
std::string Uncertainty(double value);

}  // namespace program
