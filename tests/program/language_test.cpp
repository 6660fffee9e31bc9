// --lang en without --explore: the demonstration with its labels in English, everything else as
// the demonstration.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "graph/surface.h"
#include "helpers/png_read.h"
#include "helpers/run_program.h"
#include "screen_text.h"

namespace {

using testing_support::RunProgram;
using testing_support::TempFolder;

TEST(Language, EnglishLabelsChangeOnlyTheNamesOfTheDemonstration) {
  TempFolder folder;
  // Both runs get the same fixed clock, so a difference between their outputs can come only from
  // --lang and not from the time at which each ran.
  const std::vector<std::string> common{"--no-wait", "--mute", "--clock", "12:34:56.78",
                                        "--report"};
  std::vector<std::string> russian{"--screenshot", folder / "ru.png", "--series",
                                   folder / "ru.csv"};
  std::vector<std::string> english{"--screenshot",    folder / "en.png", "--series",
                                   folder / "en.csv", "--lang",          "en"};
  russian.insert(russian.end(), common.begin(), common.end());
  english.insert(english.end(), common.begin(), common.end());
  const testing_support::TRun ru = RunProgram(MEASDEMO_BINARY, russian);
  const testing_support::TRun en = RunProgram(MEASDEMO_BINARY, english);
  ASSERT_EQ(en.exit_code, 0) << en.err;
  EXPECT_EQ(en.out,
            "Diameter 1\nE = 360.07944\nS = 26.31052\nDiameter 2\nE = 559.97729\nS = 19.66523\n"
            "Thickness\nE = 9.99970\nS = 1.97935\nPooled diameters\nE = 459.16040\n"
            "S = 103.26592\nWeight\nE = 4578.31250\nS = 1417.44031\n");
  // The tables are the same below the names.
  const std::string ru_csv = testing_support::ReadFileBytes(folder / "ru.csv");
  const std::string en_csv = testing_support::ReadFileBytes(folder / "en.csv");
  // The text from the first line end onward is compared, which leaves the heading line out. Both
  // files must hold a line end, since substr throws when find returns npos.
  EXPECT_EQ(en_csv.substr(en_csv.find('\n')), ru_csv.substr(ru_csv.find('\n')));
  EXPECT_EQ(en_csv.substr(0, en_csv.find('\n')),
            "Diameter 1,Diameter 2,Thickness,Pooled diameters,Weight");
  // The screens differ only on the two rows of names.
  const std::optional<graph::Surface> ru_screen = testing_support::ReadPng(folder / "ru.png");
  const std::optional<graph::Surface> en_screen = testing_support::ReadPng(folder / "en.png");
  // Both pictures must have been read before the loops dereference them.
  ASSERT_TRUE(ru_screen && en_screen);
  for (int y = 0; y < graph::kScreenHeight; ++y) {
    const int row = y / testing_support::kCellHeight;
    if (row == 9 || row == 24) continue;
    for (int x = 0; x < graph::kScreenWidth; ++x) {
      // ASSERT ends the test at the first differing pixel, where EXPECT would report each one.
      ASSERT_EQ(ru_screen->At(x, y), en_screen->At(x, y)) << x << ", " << y;
    }
  }
  // The columns span just the name, with the end column left out: 12 - 2 = 10 characters for
  // "Diameter 1" and 48 - 42 = 6 for "Weight".
  EXPECT_EQ(testing_support::RowText(*en_screen, 9, 2, 12), "Diameter 1");
  EXPECT_EQ(testing_support::RowText(*en_screen, 24, 42, 48), "Weight");
}

}  // namespace
