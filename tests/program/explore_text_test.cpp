// The forms in which explore writes its numbers and laws, and the room they take: every block of
// the theory layer and every status line fits its place at every law, spread and count the keys
// reach.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cp866.h"
#include "program/clock_reading.h"
#include "program/explore_figures.h"
#include "program/explore_laws.h"
#include "program/explore_layers.h"
#include "program/explore_state.h"
#include "program/explore_text.h"
#include "program/explore_view.h"

namespace {

using enum instrum::TDistributeFunctionType;

TEST(ExploreNumbers, LawValuesHaveSixSignificantDigits) {
  struct TRow {
    double value;
    const char* text;
  };
  // The digits are counted after rounding: 9.9999996 rounds up to 10, so it takes four decimals,
  // not the five that a number below 10 takes. Zeros at the end stay, as in 2.00000.
  const std::vector<TRow> rows{{360.0, "360.000"},     {28.284271, "28.2843"},
                               {10.0, "10.0000"},      {2.0, "2.00000"},
                               {0.0102, "0.0102000"},  {4599.99995, "4600.00"},
                               {359.99999, "360.000"}, {9.9999996, "10.0000"},
                               {102.95630, "102.956"}, {31450.1234, "31450.1"}};
  for (const TRow& row : rows) EXPECT_EQ(program::Significant(row.value, 6), row.text);
}

TEST(ExploreNumbers, UncertaintiesHaveTwoSignificantDigitsAndAtMostFiveDecimals) {
  struct TRow {
    double value;
    const char* text;
  };
  // The cap on decimals beats the two digits: 0.0000791 would need six decimals for 0.000079 and
  // so becomes 0.00008, while 0.000253 just fits with five. Above 100 the rounding reaches left of
  // the point, 137 to 140, and 9.96 rounds up to 10 with no decimal left.
  const std::vector<TRow> rows{{0.04427, "0.044"},    {0.59, "0.59"}, {2.34, "2.3"},
                               {15.2, "15"},          {137.0, "140"}, {0.0000791, "0.00008"},
                               {0.000253, "0.00025"}, {9.96, "10"}};
  for (const TRow& row : rows) EXPECT_EQ(program::Uncertainty(row.value), row.text);
}

TEST(ExploreNumbers, LawsAreNamedWithTheirParameters) {
  struct TRow {
    theory::TLaw law;
    const char* text;
  };
  // The first two rows give the parameters as stored, spread before centre, and the text turns
  // them round. LawWith takes centre and sigma instead: the uniform ends are 560 -/+ 20 x sqrt(3)
  // = 34.641, and the triangular half-width is 20 x sqrt(6) = 48.9898. Unlike Significant, the
  // text drops zeros at the end.
  const std::vector<TRow> rows{
      {{dftGauss, 20.0, 560.0}, "normal(560, 20)"},
      {{dftHarmonic, 40.0, 360.0}, "arcsine(360, 40)"},
      {theory::LawWith(dftSmooth, 560.0, 20.0), "uniform(525.359, 594.641)"},
      {theory::LawWith(dftRelay, 0.0, 20.0), "Rayleigh(30.528)"},
      {theory::LawWith(dftMaxwell, 0.0, 2.2), "Maxwell(3.26681)"},
      {theory::LawWith(dftUser, 560.0, 20.0), "triangular(560, 48.9898)"},
  };
  for (const TRow& row : rows) EXPECT_EQ(program::LawText(row.law), row.text);
}

// A state with every basic quantity on `type`, at its narrowest spread, its own or its widest.
program::TExploreState StateAt(instrum::TDistributeFunctionType type, int extreme) {
  program::TExploreState state = program::InitialExploreState({12, 34, 56, 78}, true);
  for (std::size_t basic = 0; basic < 3; ++basic) {
    // The digit selects the quantity that L and the arrows then act on. The law has to be reached
    // before the spread is moved: L passes over laws that cannot take the current spread, so from
    // a widened one the loop below might never meet `type`.
    program::ApplyKey(state, static_cast<devices::TKeyCode>('1' + basic));
    while (state.Basic[basic].Type != type) program::ApplyKey(state, 'L');
    const devices::TKeyCode key = extreme < 0 ? devices::kKeyLeft : devices::kKeyRight;
    // A refused press leaves the spread as it was, so pressing on past the limit is harmless and
    // 200 need not match any law's own number of steps. With `extreme` 0 no arrow is pressed.
    for (int press = 0; extreme != 0 && press < 200; ++press) program::ApplyKey(state, key);
  }
  return state;
}

TEST(ExploreBlocks, EveryLineFitsItsPlace) {
  program::TQuantityLaws laws;
  for (const auto type : {dftGauss, dftRelay, dftMaxwell, dftHarmonic, dftSmooth, dftUser}) {
    for (const int extreme : {-1, 0, 1}) {
      for (const std::size_t count_index : {std::size_t{0}, program::kExploreCounts.size() - 1}) {
        for (const bool independent : {false, true}) {
          for (const bool english : {false, true}) {
            program::TExploreState state = StateAt(type, extreme);
            state.CountIndex = count_index;
            state.English = english;
            if (independent) program::ApplyKey(state, 'I');
            SCOPED_TRACE(testing::Message()
                         << "law " << static_cast<int>(type) << ", spreads " << extreme
                         << ", N = " << state.Count() << (independent ? ", independent" : "")
                         << (english ? ", English" : ", Russian"));
            program::TExploreView view = program::ExploreView(state, laws);
            const auto order = std::as_const(view.Parts).InDrawingOrder();
            const std::array<std::string, 5> names = program::LawNamesOf(view, english);
            // The instruments, their figures, their names and their places on the screen are all
            // matched by this one index, in drawing order.
            for (std::size_t b = 0; b < order.size(); ++b) {
              const program::TBlockPlace place = program::TheoryBlockPlace(b);
              for (const std::string& line :
                   program::TheoryBlockLines(*order[b], program::FiguresOf(view)[b], names[b])) {
                // The lines are already in CP866, one byte to a character, so size() is the width
                // in columns; End is the column just past the block.
                EXPECT_LE(static_cast<int>(line.size()), place.End - place.Column)
                    << platform::Utf8FromCp866(line);
              }
            }
          }
        }
      }
    }
  }
}

TEST(ExploreStatus, EveryStatusLineFitsTheRow) {
  for (const auto type : {dftGauss, dftRelay, dftMaxwell, dftHarmonic, dftSmooth, dftUser}) {
    for (const program::TNote note :
         {program::TNote::kNone, program::TNote::kSpreadKept, program::TNote::kBelowZero,
          program::TNote::kTooNarrow, program::TNote::kTooWide}) {
      for (const bool english : {false, true}) {
        // The status line shows no spread, so the starting one is enough. StateAt leaves the third
        // quantity selected, and its law is the one named.
        program::TExploreState state = StateAt(type, 0);
        state.English = english;
        state.Note = note;
        state.CountIndex = program::kExploreCounts.size() - 1;
        program::ApplyKey(state, 'I');
        state.Note = note;
        // Cyrillic letters take two bytes in UTF-8, so the line is measured in CP866, where bytes
        // equal columns of the 80-column row.
        const std::string line = platform::Cp866FromUtf8(program::StatusLine(state));
        EXPECT_LE(line.size(), 80u) << program::StatusLine(state);
      }
    }
  }
}

// The help's key lines stand in two columns: each key's meaning starts in the same column as
// every other's, in both languages (columns counted in the console's characters).
TEST(ExploreHelp, EveryKeysMeaningStartsInOneColumn) {
  for (const bool english : {false, true}) {
    SCOPED_TRACE(english ? "English" : "Russian");
    std::vector<std::size_t> columns;
    for (const std::string& line : program::HelpLines(english)) {
      const std::string cells = platform::Cp866FromUtf8(line);
      // The first run of two spaces parts a key from its meaning; a line without one, such as a
      // heading, has no columns to compare.
      const std::size_t gap = cells.find("  ");
      if (gap == std::string::npos) continue;
      columns.push_back(cells.find_first_not_of(' ', gap));
      EXPECT_EQ(columns.back(), columns.front()) << line;
    }
    // Without this floor the test would pass even if every line had been skipped for want of a
    // gap.
    EXPECT_GE(columns.size(), 11u);
  }
}

}  // namespace
