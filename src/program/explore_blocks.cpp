// The theory layer's text blocks, and the status line and help over the screen.
#include <algorithm>
#include <string>
#include <vector>

#include "graph/graph.h"
#include "platform/console.h"
#include "platform/cp866.h"
#include "program/explore_layers.h"
#include "program/explore_text.h"
#include "program/scenario.h"

namespace program {
namespace {

constexpr int kStatusRow = console::kRows - 1;
// The theory layer's blocks have five rows: the three of the demonstration and two more.
constexpr int kBlockRows = 5;
// The thickness's block starts two columns further left than the demonstration's, so that its
// lines have room up to the last column; the second diameter's then ends one blank before it.
constexpr int kThicknessColumn = 57;

}  // namespace

// End is exclusive and, where a block has a right-hand neighbour, lies one column before that
// neighbour's start, which leaves a blank between them. Block 1 may thus use columns up to 55,
// column 56 stays empty and block 2 begins at 57. Blocks 2 and 4 run to the screen's last column.
TBlockPlace TheoryBlockPlace(std::size_t block) {
  const auto first = [](std::size_t b) { return kTextPlaces[b].X + 1; };
  switch (block) {
    case 0:
      return {first(0), first(1) - 1, kTextPlaces[0].Y + 1};
    case 1:
      return {first(1), kThicknessColumn - 1, kTextPlaces[1].Y + 1};
    case 2:
      return {kThicknessColumn, console::kColumns, kTextPlaces[2].Y + 1};
    case 3:
      return {first(3), first(4) - 1, kTextPlaces[3].Y + 1};
    default:
      return {first(4), console::kColumns, kTextPlaces[4].Y + 1};
  }
}

// Gives exactly as many lines as a block has rows. Only the law's name is converted here; the
// parameter lines are joined as they come, so they must already be in code page 866.
std::vector<std::string> TheoryBlockLines(const instrum::TInstrument& Obj, const TFigures& figures,
                                          const std::string& law_name) {
  const std::array<std::string, 3> lines = ParameterLines(Obj);
  const auto bracket = [](const std::string& text) { return " (" + text + ")"; };
  return {
      lines[0] + ": " + platform::Cp866FromUtf8(law_name),
      lines[1] + bracket(Significant(figures.LawMean, kLawDigits)),
      lines[2] + bracket(Significant(figures.LawSigma, kLawDigits)),
      "s = " + Fixed(figures.SampleSigma, 5) + " u = " + Uncertainty(figures.StandardError),
      "D = " + Fixed(figures.Gap.Distance, 5) +
          bracket(Significant(figures.CriticalDistance, kCriticalDigits)),
  };
}

// All five rows are cleared whatever the number of lines, so nothing of a longer earlier text
// remains. Lines beyond the fifth would land outside the cleared area.
void WriteTheoryBlock(std::size_t block, const std::vector<std::string>& cp866_lines) {
  const TBlockPlace place = TheoryBlockPlace(block);
  graph::SetFillStyle(graph::SolidFill, graph::Black);
  graph::Bar(place.Column * console::kCellWidth, place.Row * console::kCellHeight,
             place.End * console::kCellWidth - 1,
             (place.Row + kBlockRows) * console::kCellHeight - 1);
  for (std::size_t i = 0; i < cp866_lines.size(); ++i) {
    const std::string& line = cp866_lines[i];
    // Cutting by bytes cannot split a character, since code page 866 uses one byte for each; the
    // cut keeps a long line out of the next block.
    const std::size_t room = static_cast<std::size_t>(place.End - place.Column);
    console::WriteCells(place.Column, place.Row + static_cast<int>(i), line.substr(0, room));
  }
}

void DrawStatusLine(const TExploreState& state) {
  console::WriteCells(0, kStatusRow, platform::Cp866FromUtf8(StatusLine(state)));
}

void DrawHelp(bool english) {
  std::vector<std::string> lines;
  std::size_t width = 0;
  for (const std::string& line : HelpLines(english)) {
    std::string padded(1, ' ');
    padded += platform::Cp866FromUtf8(line);
    padded += ' ';
    lines.push_back(std::move(padded));
    // Measured after the conversion, when bytes equal cells; in UTF-8 a Cyrillic letter would
    // count twice.
    width = std::max(width, lines.back().size());
  }
  const int left = (console::kColumns - static_cast<int>(width)) / 2;
  // Centred in the rows above the status line, not in the whole screen. The help must be short
  // enough to fit there, or `top` turns negative.
  const int top = (kStatusRow - static_cast<int>(lines.size())) / 2;
  const int right = left + static_cast<int>(width);
  const int bottom = top + static_cast<int>(lines.size());
  graph::SetFillStyle(graph::SolidFill, graph::Black);
  // The ground reaches 6 pixels beyond the text on each side and the frame 4, so a black margin
  // stays outside the frame. `right` and `bottom` are the first cell past the text, which is why
  // their offsets are one smaller.
  graph::Bar(left * console::kCellWidth - 6, top * console::kCellHeight - 6,
             right * console::kCellWidth + 5, bottom * console::kCellHeight + 5);
  graph::SetColor(kAxisColor);
  graph::Rectangle(left * console::kCellWidth - 4, top * console::kCellHeight - 4,
                   right * console::kCellWidth + 3, bottom * console::kCellHeight + 3);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // Filled up to the common width so that every row covers the same cells.
    lines[i].resize(width, ' ');
    console::WriteCells(left, top + static_cast<int>(i), lines[i]);
  }
}

}  // namespace program
