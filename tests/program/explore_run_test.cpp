// The explore mode end to end: the built program with a fixed clock and keys given by --keys or
// typed on a terminal, its screen read back from the PNG (text cell by cell, against the 8x16
// font), its report and its exit codes.
#include <gtest/gtest.h>

#include <array>
#include <csignal>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "graph/surface.h"
#include "helpers/png_read.h"
#include "helpers/run_program.h"
#include "platform/cp866.h"
#include "platform/font.h"
#include "screen_text.h"

namespace {

using testing_support::RowText;
using testing_support::RunProgram;
using testing_support::TempFolder;
using testing_support::TerminalRun;
using testing_support::TRun;

// Fixed so that separate runs can be compared pixel by pixel. It is also the time the status line
// has to show, to the hundredth of a second.
constexpr const char* kClock = "12:34:56.78";
constexpr std::uint8_t kTheoryColor = 12;  // light red
using testing_support::kCellHeight;
// Counted in text rows from 0. With cells 16 pixels high it starts at pixel row 464 and is the
// last of the screen's 30 rows.
constexpr int kStatusRow = 29;

// All four edges belong to the rectangle, so {0, 0, 639, 479} is the whole screen.
struct TRect {
  int left, top, right, bottom;
  bool Contains(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

// The ten frames: upper and lower window of each quantity, in drawing order.
const std::array<TRect, 10> kFrames{{{0, 0, 160, 57},
                                     {0, 71, 160, 128},
                                     {223, 0, 383, 57},
                                     {223, 71, 383, 128},
                                     {447, 0, 607, 57},
                                     {447, 71, 607, 128},
                                     {0, 239, 256, 296},
                                     {0, 311, 256, 368},
                                     {319, 239, 575, 296},
                                     {319, 311, 575, 368}}};

// What a run leaves behind, taken out of its temporary folder. `screen` must be tested before use,
// as it holds nothing when no picture could be read; `files` holds the folder's entries after the
// run.
struct TExploreRun {
  TRun run;
  std::optional<graph::Surface> screen;
  std::vector<std::string> files;
};

// Runs the built program in explore mode, muted and at the fixed clock, with `extra` after the
// common options. Each call has its own folder, so no picture of an earlier run can be taken for
// this one's.
TExploreRun Explore(const std::vector<std::string>& extra) {
  TempFolder folder;
  std::vector<std::string> args{"--explore", "--screenshot", folder / "screen.png",
                                "--clock",   kClock,         "--mute"};
  args.insert(args.end(), extra.begin(), extra.end());
  // The order of the members matters here: a braced list is evaluated from left to right, so the
  // program has ended before its picture is read and the folder listed.
  TExploreRun result{RunProgram(MEASDEMO_BINARY, args),
                     testing_support::ReadPng(folder / "screen.png"), folder.Entries()};
  return result;
}

// Counts the pixels of one colour with the area's edges included; each comparison adds 0 or 1.
int CountColor(const graph::Surface& screen, std::uint8_t color, const TRect& area) {
  int count = 0;
  for (int y = area.top; y <= area.bottom; ++y) {
    for (int x = area.left; x <= area.right; ++x) count += screen.At(x, y) == color;
  }
  return count;
}

// Compares pixel rows from `from` up to but not including `to`. Callers that leave out the status
// line therefore pass kStatusRow * kCellHeight, 29 * 16 = 464.
bool SameRows(const graph::Surface& a, const graph::Surface& b, int from, int to) {
  for (int y = from; y < to; ++y) {
    for (int x = 0; x < graph::kScreenWidth; ++x) {
      if (a.At(x, y) != b.At(x, y)) return false;
    }
  }
  return true;
}

// Splits at line feeds and drops them. A line feed at the very end starts no further line:
// "a\nb\n" gives two lines, and an empty text gives none.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find('\n', at);
    // On a last line without a line feed `end` is npos; the length is then far too large, and
    // substr cuts it at the end of the text.
    lines.push_back(text.substr(at, end - at));
    at = end == std::string::npos ? text.size() : end + 1;
  }
  return lines;
}

// Without --lang the labels are those of the demonstration, so the run without it is compared with
// the demonstration's picture, and the English one serves to read the status line.
TEST(ExploreRun, StartsWithTheDemonstrationsScreenAndAStatusLine) {
  TempFolder folder;
  const TRun demonstration =
      RunProgram(MEASDEMO_BINARY,
                 {"--screenshot", folder / "demo.png", "--clock", kClock, "--mute", "--no-wait"});
  ASSERT_EQ(demonstration.exit_code, 0);
  const std::optional<graph::Surface> demo = testing_support::ReadPng(folder / "demo.png");
  const TExploreRun explore = Explore({"--lang", "en"});
  const TExploreRun russian = Explore({});
  ASSERT_EQ(explore.run.exit_code, 0) << explore.run.err;
  ASSERT_TRUE(demo && explore.screen && russian.screen);
  // The comparison stops above the status line, which is explore's own addition to the screen.
  EXPECT_TRUE(SameRows(*demo, *russian.screen, 0, kStatusRow * kCellHeight));
  const std::string status = "H:help  12:34:56.78  stratified  N=2000  theory off  1: arcsine";
  // The text is 63 characters long. Padding it to 80 also requires the rest of the row to be
  // blank.
  EXPECT_EQ(RowText(*explore.screen, kStatusRow, 0, 80),
            status + std::string(80 - status.size(), ' '));
  // Latin and Cyrillic letters of the same shape read alike: only the rest is compared.
  EXPECT_EQ(RowText(*russian.screen, kStatusRow, 9, 24), "  12:34:56.78  ");
}

TEST(ExploreRun, StatusLineFollowsTheClockTheSchemeTheCountAndTheSelection) {
  const TExploreRun run = Explore({"--lang", "en", "--keys", "<Space> <Space> I <Up> 3"});
  ASSERT_EQ(run.run.exit_code, 0) << run.run.err;
  ASSERT_TRUE(run.screen);
  const std::string status = "12:34:56.80  independent  N=5000  theory off  3: normal";
  // Column 8 is the first after "H:help" and its two blanks.
  EXPECT_EQ(RowText(*run.screen, kStatusRow, 8, 8 + static_cast<int>(status.size())), status);
}

TEST(ExploreRun, TheoryCurvesStayInsideTheirFramesForEveryLaw) {
  // The scripts step through laws with L, under both schemes, and go to both ends of the counts:
  // four Downs lead to N = 100, three Ups to N = 16,000.
  const std::vector<std::string> scripts{"T",
                                         "T I",
                                         "T 1 L",
                                         "T 1 L L",
                                         "T 1 L L L",
                                         "T 1 L L L L",
                                         "T 3 L",
                                         "T 3 L L L",
                                         "T 3 L L L L L",
                                         "T 2 L L <Right> <Right>",
                                         "T <Down> <Down> <Down> <Down>",
                                         "T I <Up> <Up> <Up>"};
  for (const std::string& keys : scripts) {
    SCOPED_TRACE(keys);
    const TExploreRun run = Explore({"--keys", keys});
    ASSERT_EQ(run.run.exit_code, 0) << run.run.err;
    ASSERT_TRUE(run.screen);
    // Pixels of the curves' colour are summed over the frames' interiors and then compared with
    // the count over the whole screen. Equal totals mean that none lies on a frame line or
    // outside. This works because the frames do not overlap, so no pixel is counted twice.
    int inside = 0;
    for (const TRect& frame : kFrames) {
      // One pixel less on each side leaves out the frame's own lines.
      const int in_frame =
          CountColor(*run.screen, kTheoryColor,
                     {frame.left + 1, frame.top + 1, frame.right - 1, frame.bottom - 1});
      EXPECT_GT(in_frame, 0) << "frame at " << frame.left << "," << frame.top;
      inside += in_frame;
    }
    EXPECT_EQ(CountColor(*run.screen, kTheoryColor, {0, 0, 639, 479}), inside);
  }
}

// The law's values stand in brackets after the series' own: for arcsine(360, 40) the deviation is
// 40 / sqrt(2) = 28.2843. The expected texts include trailing blanks, so remains of a longer text
// would fail too.
TEST(ExploreRun, TheoryShowsTheLawsMeanAndDeviationBesideEAndSAndTheDistance) {
  const TExploreRun run = Explore({"--keys", "T", "--report"});
  ASSERT_EQ(run.run.exit_code, 0) << run.run.err;
  ASSERT_TRUE(run.screen);
  EXPECT_EQ(RowText(*run.screen, 10, 2, 30), "E = 360.07944 (360.000)     ");
  EXPECT_EQ(RowText(*run.screen, 11, 2, 30), "S = 26.31052 (28.2843)      ");
  // The figures agree with s = S sqrt(N / (N - 1)) and u = s / sqrt(N) at N = 2000: 26.31710 /
  // 44.72 = 0.59.
  EXPECT_EQ(RowText(*run.screen, 12, 2, 30), "s = 26.31710 u = 0.59       ");
  EXPECT_EQ(RowText(*run.screen, 13, 2, 30), "D = 0.05698 (0.0303)        ");
  // The thickness block starts two columns left of the demonstration's, to have room for all.
  EXPECT_EQ(RowText(*run.screen, 10, 57, 80), "E = 9.99970 (10.0000)  ");
  EXPECT_EQ(RowText(*run.screen, 11, 57, 80), "S = 1.97935 (2.00000)  ");
}

// The keys leave the theory off, yet the report must give the law's figures all the same. Block b
// takes the lines from 10 b on, so lines[13] is the law of Diameter 2 and lines[44] the law's mean
// for Weight.
TEST(ExploreRun, ReportAddsTheLawsMeanDeviationAndDistanceToEachBlock) {
  const TExploreRun run = Explore({"--report", "--lang", "en"});
  ASSERT_EQ(run.run.exit_code, 0) << run.run.err;
  const std::vector<std::string> lines = Lines(run.run.out);
  constexpr std::size_t kLines = 10;
  ASSERT_EQ(lines.size(), 5 * kLines);
  const std::array<const char*, 5> names{"Diameter 1", "Diameter 2", "Thickness",
                                         "Pooled diameters", "Weight"};
  // The series' figures have exactly five decimals. The law's vary with their size, as in 28.2843
  // and 4600.00, so `number` leaves the count of decimals open.
  const std::regex decimals(R"(-?\d+\.\d{5})");
  const std::regex number(R"(\d+(\.\d+)?)");
  for (std::size_t b = 0; b < names.size(); ++b) {
    SCOPED_TRACE(names[b]);
    const std::size_t at = kLines * b;
    EXPECT_EQ(lines[at], names[b]);
    EXPECT_TRUE(lines[at + 1].starts_with("E = "));
    EXPECT_TRUE(lines[at + 2].starts_with("S = "));
    EXPECT_TRUE(lines[at + 3].starts_with("law = "));
    // From here the prefixes are asserted, because the substr calls below cut them off by length
    // and would throw on a line shorter than that.
    ASSERT_TRUE(lines[at + 4].starts_with("law E = "));
    ASSERT_TRUE(lines[at + 5].starts_with("law S = "));
    ASSERT_TRUE(lines[at + 6].starts_with("s = "));
    ASSERT_TRUE(lines[at + 7].starts_with("u = "));
    ASSERT_TRUE(lines[at + 8].starts_with("D = "));
    EXPECT_EQ(lines[at + 9], "D crit = 0.0303");
    EXPECT_TRUE(std::regex_match(lines[at + 4].substr(8), number));
    EXPECT_TRUE(std::regex_match(lines[at + 5].substr(8), number));
    EXPECT_TRUE(std::regex_match(lines[at + 6].substr(4), decimals));
    EXPECT_TRUE(std::regex_match(lines[at + 7].substr(4), number));
    EXPECT_TRUE(std::regex_match(lines[at + 8].substr(4), decimals));
  }
  EXPECT_EQ(lines[3], "law = arcsine(360, 40)");
  EXPECT_EQ(lines[4], "law E = 360.000");
  EXPECT_EQ(lines[5], "law S = 28.2843");
  EXPECT_EQ(lines[13], "law = normal(560, 20)");
  EXPECT_EQ(lines[14], "law E = 560.000");
  EXPECT_EQ(lines[15], "law S = 20.0000");
  EXPECT_EQ(lines[44], "law E = 4600.00");
  // The pooled law: sqrt((800 + 400) / 2 + 100^2).
  EXPECT_EQ(lines[35], "law S = 102.956");
}

TEST(ExploreRun, EnglishLabelsNameTheQuantitiesOnTheScreen) {
  const TExploreRun run = Explore({"--lang", "en"});
  ASSERT_TRUE(run.screen);
  EXPECT_EQ(RowText(*run.screen, 9, 2, 12), "Diameter 1");
  EXPECT_EQ(RowText(*run.screen, 24, 2, 18), "Pooled diameters");
  EXPECT_EQ(RowText(*run.screen, 24, 42, 48), "Weight");
  // E pressed from the default language must give the same picture as --lang en above the status
  // line.
  const TExploreRun toggled = Explore({"--keys", "E"});
  ASSERT_TRUE(toggled.screen);
  EXPECT_TRUE(SameRows(*run.screen, *toggled.screen, 0, kStatusRow * kCellHeight));
}

TEST(ExploreRun, HelpOverlayListsEveryKeyAndGoesAgain) {
  const TExploreRun help = Explore({"--lang", "en", "--keys", "H"});
  ASSERT_TRUE(help.screen);
  std::string text;
  // The line feed between rows keeps a name from being found across the end of one row and the
  // start of the next.
  for (int row = 0; row < kStatusRow; ++row) text += RowText(*help.screen, row) + "\n";
  // The blanks after single letters keep them from matching inside a longer word.
  for (const char* key : {"H, F1", "Space", "T  ", "I  ", "1, 2, 3", "L  ", "Left, Right",
                          "Down, Up", "A  ", "E  ", "Esc, Q", "Kolmogorov"}) {
    EXPECT_NE(text.find(key), std::string::npos) << key;
  }
  const TExploreRun plain = Explore({"--lang", "en"});
  // In the second script the help has to go without a second H or F1. T is pressed twice so that
  // the theory is off again and the screen can equal the plain one.
  for (const char* keys : {"H H", "<F1> T T"}) {
    SCOPED_TRACE(keys);
    const TExploreRun closed = Explore({"--lang", "en", "--keys", keys});
    ASSERT_TRUE(closed.screen && plain.screen);
    EXPECT_TRUE(SameRows(*plain.screen, *closed.screen, 0, graph::kScreenHeight));
  }
}

// The keys after the ending one would alter the picture if they were applied, so a screen equal to
// that of T alone shows they were not. The scripts also cover lower case and both names of Esc.
TEST(ExploreRun, EscOrQInTheKeysEndsBeforeTheKeysAfterIt) {
  const TExploreRun theory = Explore({"--keys", "T"});
  for (const char* keys : {"T <Esc> A", "T q I", "t <escape> <Space>"}) {
    SCOPED_TRACE(keys);
    const TExploreRun ended = Explore({"--keys", keys});
    EXPECT_EQ(ended.run.exit_code, 0);
    ASSERT_TRUE(theory.screen && ended.screen);
    EXPECT_TRUE(SameRows(*theory.screen, *ended.screen, 0, graph::kScreenHeight));
  }
}

// A usage error gives exit code 2 and a single line on the error stream. Picture, series and
// report are all requested, so the empty output and the empty folder show that nothing was
// produced before the refusal.
TEST(ExploreRun, BadKeyNamesAndOptionsWithoutExploreAreUsageErrors) {
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"--explore", "--keys", "T <Foo>"},
                                             {"--explore", "--keys", "TI"},
                                             {"--explore", "--keys", "%"},
                                             {"--explore", "--lang", "de"},
                                             {"--keys", "T"}}) {
    TempFolder folder;
    std::vector<std::string> full = args;
    full.insert(full.end(),
                {"--screenshot", folder / "s.png", "--series", folder / "s.csv", "--report"});
    SCOPED_TRACE(full[1]);
    const TRun run = RunProgram(MEASDEMO_BINARY, full);
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_TRUE(run.out.empty());
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_TRUE(folder.Entries().empty());
  }
}

// On a terminal the keys come from the keyboard after those of --keys, the arrows as the
// terminal sends them, until Q.
TEST(ExploreRun, KeysTypedOnTheTerminalActAsTheirNamesDo) {
  TempFolder folder;
  TerminalRun terminal(MEASDEMO_BINARY, {"--explore", "--screenshot", folder / "typed.png",
                                         "--clock", kClock, "--keys", "T"});
  // Typing has to wait for raw mode: until then a terminal holds its input back until a line is
  // complete.
  ASSERT_TRUE(terminal.WaitUntilRawMode(std::chrono::seconds(20)));
  terminal.Type("2");
  // The Up arrow as a terminal sends it. Its first byte is that of Esc, so the program must tell
  // the sequence from the key that ends the session.
  terminal.Type("\x1b[A");
  terminal.Type("l");
  terminal.Type("q");
  EXPECT_EQ(terminal.Wait(std::chrono::seconds(20)), 0);
  const std::optional<graph::Surface> typed = testing_support::ReadPng(folder / "typed.png");
  const TExploreRun named = Explore({"--keys", "T 2 <Up> L"});
  ASSERT_TRUE(typed && named.screen);
  EXPECT_TRUE(SameRows(*typed, *named.screen, 0, graph::kScreenHeight));
}

// An interrupt differs from Q: the exit code is 255 instead of 0, and the requested picture is not
// written.
TEST(ExploreRun, CtrlCOnTheTerminalStillEndsWith255) {
  TempFolder folder;
  TerminalRun terminal(MEASDEMO_BINARY,
                       {"--explore", "--screenshot", folder / "s.png", "--clock", kClock});
  ASSERT_TRUE(terminal.WaitUntilRawMode(std::chrono::seconds(20)));
  terminal.Type("T");
  terminal.Signal(SIGINT);
  EXPECT_EQ(terminal.Wait(std::chrono::seconds(20)), 255);
  EXPECT_TRUE(folder.Entries().empty());
}

}  // namespace
