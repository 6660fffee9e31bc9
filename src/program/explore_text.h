// The explore mode's texts in English and in Russian (UTF-8; the console takes them in code page
// 866, whose lower half is ASCII, so the English texts need nothing the 8x16 font lacks).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "program/explore_state.h"

namespace program {

// The five names in the order of creation, as TScenarioSetup::Names takes them.
const std::array<const char*, 5>& QuantityNames(bool english);

// The status line: the keys in short, the clock reading, the sampling scheme, N and the
// selected quantity.
std::string StatusLine(const TExploreState& state);

// The help overlay, one line per key.
const std::vector<std::string>& HelpLines(bool english);

// "HH:MM:SS.cc".
std::string ClockText(support::TTimeOfDay t);

}  // namespace program
