// The explore mode's report: each quantity's text block as the demonstration writes it, then its
// law and the numbers the theory layer shows, as plain UTF-8 lines.
#pragma once

#include <string>

#include "program/explore_view.h"

namespace program {

// For each quantity, in drawing order: the block's three lines, then "law = " (the law with its
// parameters, as LawText writes it), "law E = " and "law S = " (six significant digits),
// "s = " (five decimals), "u = " (two significant digits), "D = " (five decimals) and
// "D crit = " (three significant digits).
std::string ExploreReport(TExploreView& view);

}  // namespace program
