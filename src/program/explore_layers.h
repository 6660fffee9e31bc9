// The layers the explore mode draws over the demonstration's screen, each on its own: the laws'
// curves with the mark of the largest gap, the axes, the text blocks of the theory layer, the
// status line and the help. Each draws on the screen and changes nothing else.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "graph/graph.h"
#include "instrum/instrum.h"
#include "instrum/theory.h"
#include "program/explore_figures.h"
#include "program/explore_state.h"

namespace program {

// The colours of the layers.
inline constexpr std::uint8_t kTheoryColor = graph::LightRed;  // the laws' curves
inline constexpr std::uint8_t kAxisColor = graph::White;       // axes, counts and the gap's mark

// The scales of both plots of an instrument, each for its own window: nullopt where a plot draws
// no curve. The value mapping does not depend on a window's top, so either scale maps in either
// window.
struct TPlotScales {
  std::optional<instrum::TInstrument::TPlotScale> upper, lower;
};

// Finds them with the instrument on each of its windows in turn; it is left on its lower window,
// where the scenario leaves it.
TPlotScales ScalesOf(instrum::TInstrument& Obj);

// Over the distribution function, n F(x), and the largest gap between the two as a vertical line;
// over the histogram, each bar's expected count.
void DrawTheoryCurves(const instrum::TInstrument& Obj, const TPlotScales& scales,
                      const theory::TDistribution& law, const theory::TLargestGap& gap);

// The multiples of a round step (1, 2 or 5 times a power of ten) within [from, to], with their
// labels: those of the smallest step whose labels fit side by side, a character apart, at
// `pixels_per_unit`, six at the most.
struct TTicks {
  std::vector<double> values;
  std::vector<std::string> labels;
};
TTicks RoundTicks(double from, double to, double pixels_per_unit);

// The largest 1, 2 or 5 times a power of ten that is at most `limit` (at least 1).
double RoundCountBelow(double limit);

// Ticks and labels at round values (steps of 1, 2 or 5 times a power of ten) within the range,
// under the lower plot; the counts of both plots, in whole numbers, at their left edge over
// whatever the plot shows there.
void DrawAxes(const instrum::TInstrument& Obj, const TPlotScales& scales);

// The theory layer's text block of a quantity, in code page 866: its name and the name of its law
// (UTF-8), E and S with the law's own values, s and u, and D with its critical value.
std::vector<std::string> TheoryBlockLines(const instrum::TInstrument& Obj, const TFigures& figures,
                                          const std::string& law_name);
// Where that block stands: its first column and the column it must end before.
struct TBlockPlace {
  int Column, End, Row;
};
TBlockPlace TheoryBlockPlace(std::size_t block);
// Clears the block's place and writes the lines there (in code page 866).
void WriteTheoryBlock(std::size_t block, const std::vector<std::string>& cp866_lines);

// The status line on the last text row.
void DrawStatusLine(const TExploreState& state);

// The help overlay, centred over the screen.
void DrawHelp(bool english);

}  // namespace program
