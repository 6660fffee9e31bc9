// The headless demonstration end to end: the built program with a fixed clock, its screen as a
// PNG, its series as CSV and its text blocks on standard output, checked against each other and
// against the screen layout.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "helpers/png_read.h"
#include "helpers/run_program.h"
#include "platform/cp866.h"

namespace {

using testing_support::ReadFileBytes;
using testing_support::RunProgram;
using testing_support::TempFolder;
using testing_support::TRun;

// Both runs of the fixture get this one reading, so their outputs can be compared byte for byte.
constexpr const char* kClock = "12:34:56.78";
// This and the text ink are compared directly with what Surface::At returns, so they are colour
// indexes, not RGB values.
constexpr std::uint8_t kYellow = 14;
constexpr std::uint8_t kTextInk = 7;
constexpr int kCellWidth = 8;
constexpr int kCellHeight = 16;

// All four edges belong to the rectangle, so {0, 0, 160, 57} covers 161 by 58 pixels.
struct TRect {
  int left, top, right, bottom;
  bool Contains(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

// Drawing order: first diameter, second diameter, thickness, pooled diameters, weight.
struct TQuantityLayout {
  const char* name;
  TRect upper, lower;
  int text_x, text_y;  // ShowParameters(X, Y): column X + 1, rows Y + 1 to Y + 3
};

const std::array<TQuantityLayout, 5> kLayout{{
    {"Диаметр 1", {0, 0, 160, 57}, {0, 71, 160, 128}, 1, 8},
    {"Диаметр 2", {223, 0, 383, 57}, {223, 71, 383, 128}, 30, 8},
    {"Толщина", {447, 0, 607, 57}, {447, 71, 607, 128}, 58, 8},
    {"Сумма диаметров", {0, 239, 256, 296}, {0, 311, 256, 368}, 1, 23},
    {"Вес", {319, 239, 575, 296}, {319, 311, 575, 368}, 41, 23},
}};

enum Column { kDiameter1, kDiameter2, kThickness, kPooled, kWeight };

// A separator at the very end adds no empty part, so "a\nb\n" gives two parts. Empty parts in
// between are kept, and an empty text gives none.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream stream(text);
  while (std::getline(stream, part, separator)) parts.push_back(part);
  return parts;
}

struct TSeries {
  std::vector<std::string> names;
  std::array<std::vector<float>, 5> columns;
};

// The first row gives the names and the rest the values. An empty file yields no names, which
// SetUp turns into a failure. Cells past the fifth are dropped, and a short row leaves the later
// columns shorter, which the checks for 2000 values notice.
TSeries ParseSeries(const std::string& csv) {
  TSeries series;
  const std::vector<std::string> rows = Split(csv, '\n');
  if (rows.empty()) return series;
  series.names = Split(rows[0], ',');
  for (std::size_t r = 1; r < rows.size(); ++r) {
    const std::vector<std::string> cells = Split(rows[r], ',');
    for (std::size_t c = 0; c < cells.size() && c < series.columns.size(); ++c) {
      series.columns[c].push_back(std::strtof(cells[c].c_str(), nullptr));
    }
  }
  return series;
}

// The instrument's statistics: single-precision running sums, extended-precision divisions.
float Mean(const std::vector<float>& values) {
  float E = 0.0f;
  // The sum is rounded to single precision after each addition, so the result depends on the order
  // of the values. Summing in a wider type or another order could change the printed digits.
  for (const float v : values) E = static_cast<float>(static_cast<long double>(E) + v);
  return static_cast<float>(static_cast<long double>(E) / static_cast<long double>(values.size()));
}

// Takes a second pass over the values around their mean and divides by n, not n - 1. For 1 and 3
// the mean is 2, S is 2 and the result is sqrt(2 / 2) = 1.
float Sigma(const std::vector<float>& values) {
  const float E = Mean(values);
  float S = 0.0f;
  for (const float v : values) {
    // The deviation is rounded to single precision before it is squared, while the square itself
    // stays extended until it has been added to S.
    const float K = static_cast<float>(static_cast<long double>(v) - E);
    S = static_cast<float>(static_cast<long double>(S) + static_cast<long double>(K) * K);
  }
  return static_cast<float>(
      std::sqrt(static_cast<long double>(S) / static_cast<long double>(values.size())));
}

// Gives five decimals, so 2.5 becomes "2.50000". The minimum width of 5 adds no padding to a
// finite number, since even zero takes seven characters.
std::string Fixed5(float value) {
  char text[64];
  std::snprintf(text, sizeof text, "%5.5f", static_cast<double>(value));
  return text;
}

bool InAnyWindow(int x, int y) {
  return std::any_of(kLayout.begin(), kLayout.end(), [x, y](const TQuantityLayout& q) {
    return q.upper.Contains(x, y) || q.lower.Contains(x, y);
  });
}

// The program runs once for the whole suite, and the tests read the shared results without
// changing them. Only the repeatability test starts it again, under other file names.
class HeadlessRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new TempFolder;
    // The folder has to exist before this line because Run builds its output paths from it, and
    // the two files can be read only after the run.
    run_ = new TRun(Run("screen.png", "series.csv"));
    screen_ = new std::optional<graph::Surface>(testing_support::ReadPng(*folder_ / "screen.png"));
    series_ = new TSeries(ParseSeries(ReadFileBytes(*folder_ / "series.csv")));
  }
  static void TearDownTestSuite() {
    delete series_;
    delete screen_;
    delete run_;
    delete folder_;
  }

  // The WAV name is derived from the PNG name, so runs with different PNG names keep separate
  // recordings, such as "again.png.wav" beside "screen.png.wav".
  static TRun Run(const std::string& png, const std::string& csv) {
    return RunProgram(MEASDEMO_BINARY, {"--screenshot", *folder_ / png, "--series", *folder_ / csv,
                                        "--wav", *folder_ / (png + ".wav"), "--clock", kClock,
                                        "--report", "--mute", "--no-wait"});
  }

  // A fatal failure here keeps the test body from running, so no test dereferences a screen that
  // did not decode or compares a series with the wrong number of columns.
  void SetUp() override {
    ASSERT_EQ(run_->exit_code, 0) << run_->err;
    ASSERT_TRUE(screen_->has_value());
    ASSERT_EQ(series_->names.size(), kLayout.size());
  }

  static const graph::Surface& Screen() { return **screen_; }
  static std::vector<std::string> ReportLines() { return Split(run_->out, '\n'); }

  static TempFolder* folder_;
  static TRun* run_;
  static std::optional<graph::Surface>* screen_;
  static TSeries* series_;
};

TempFolder* HeadlessRun::folder_ = nullptr;
TRun* HeadlessRun::run_ = nullptr;
std::optional<graph::Surface>* HeadlessRun::screen_ = nullptr;
TSeries* HeadlessRun::series_ = nullptr;

TEST_F(HeadlessRun, DrawsTheTenFramesInYellowWhereTheLayoutPutsThem) {
  for (const TQuantityLayout& quantity : kLayout) {
    for (const TRect& frame : {quantity.upper, quantity.lower}) {
      SCOPED_TRACE(std::string(quantity.name) + " frame at " + std::to_string(frame.left) + "," +
                   std::to_string(frame.top));
      int wrong = 0;
      for (int x = frame.left; x <= frame.right; ++x) {
        wrong += Screen().At(x, frame.top) != kYellow;
        wrong += Screen().At(x, frame.bottom) != kYellow;
      }
      for (int y = frame.top; y <= frame.bottom; ++y) {
        wrong += Screen().At(frame.left, y) != kYellow;
        wrong += Screen().At(frame.right, y) != kYellow;
      }
      EXPECT_EQ(wrong, 0);
      // Nothing yellow just outside the frame: it is exactly this rectangle.
      EXPECT_NE(Screen().At(frame.right + 1, frame.bottom + 1), kYellow);
      // For the frame {0, 0, 160, 57} the three points looked at are (161, 58), (161, 0) and (0,
      // 58).
      EXPECT_NE(Screen().At(frame.right + 1, frame.top), kYellow);
      EXPECT_NE(Screen().At(frame.left, frame.bottom + 1), kYellow);
    }
  }
}

TEST_F(HeadlessRun, TextInkIsExactlyInTheCellsOfTheVisibleCharacters) {
  const std::vector<std::string> report = ReportLines();
  ASSERT_EQ(report.size(), 3 * kLayout.size());
  std::vector<TRect> cells;
  for (std::size_t q = 0; q < kLayout.size(); ++q) {
    for (int row = 0; row < 3; ++row) {
      // The report is UTF-8, where a Cyrillic letter takes two bytes. In CP866 each character is
      // one byte, so the index i below is also the character's column offset.
      const std::string line =
          platform::Cp866FromUtf8(report[3 * q + static_cast<std::size_t>(row)]);
      for (std::size_t i = 0; i < line.size(); ++i) {
        // A space has no ink and would fail the check for ink below. Leaving its cell out also
        // means that ink found there counts as stray.
        if (line[i] == ' ') continue;
        // The first letter of the first block has text_x 1 and text_y 8, so its cell starts at x =
        // 2 * 8 = 16 and y = 9 * 16 = 144 and ends at (23, 159).
        const int left = (kLayout[q].text_x + 1 + static_cast<int>(i)) * kCellWidth;
        const int top = (kLayout[q].text_y + 1 + row) * kCellHeight;
        cells.push_back({left, top, left + kCellWidth - 1, top + kCellHeight - 1});
      }
    }
  }
  for (const TRect& cell : cells) {
    SCOPED_TRACE("cell at " + std::to_string(cell.left) + "," + std::to_string(cell.top));
    int ink = 0;
    for (int y = cell.top; y <= cell.bottom; ++y) {
      for (int x = cell.left; x <= cell.right; ++x) ink += Screen().At(x, y) == kTextInk;
    }
    EXPECT_GT(ink, 0);
  }
  // The opposite direction: ink outside the expected cells is an error, except inside the plot
  // windows, whose contents this test does not judge.
  int stray = 0;
  for (int y = 0; y < graph::kScreenHeight; ++y) {
    for (int x = 0; x < graph::kScreenWidth; ++x) {
      if (Screen().At(x, y) != kTextInk || InAnyWindow(x, y)) continue;
      const bool in_cell = std::any_of(cells.begin(), cells.end(),
                                       [x, y](const TRect& cell) { return cell.Contains(x, y); });
      stray += !in_cell;
    }
  }
  EXPECT_EQ(stray, 0);
}

TEST_F(HeadlessRun, ReportAgreesWithTheStatisticsOfTheSeries) {
  const std::vector<std::string> report = ReportLines();
  ASSERT_EQ(report.size(), 3 * kLayout.size());
  for (std::size_t q = 0; q < kLayout.size(); ++q) {
    SCOPED_TRACE(kLayout[q].name);
    const std::vector<float>& values = series_->columns[q];
    // This has to be fatal: with no values the mean below would divide zero by zero.
    ASSERT_EQ(values.size(), 2000u);
    EXPECT_EQ(series_->names[q], kLayout[q].name);
    EXPECT_EQ(report[3 * q], kLayout[q].name);
    // Both sides are compared as text, so they must agree in all five printed decimals. Mean and
    // Sigma therefore have to follow the program's roundings step by step.
    EXPECT_EQ(report[3 * q + 1], "E = " + Fixed5(Mean(values)));
    EXPECT_EQ(report[3 * q + 2], "S = " + Fixed5(Sigma(values)));
  }
}

TEST_F(HeadlessRun, PooledDiametersPickOddSlotsFromTheFirstAndEvenSlotsFromTheSecond) {
  const std::vector<float>& pooled = series_->columns[kPooled];
  const std::vector<float>& first = series_->columns[kDiameter1];
  const std::vector<float>& second = series_->columns[kDiameter2];
  ASSERT_EQ(pooled.size(), 2000u);
  // The first diameter's last measurement is never picked.
  std::vector<float> first_picks(first.begin(), first.end() - 1);
  std::sort(first_picks.begin(), first_picks.end());
  std::vector<float> second_picks = second;
  std::sort(second_picks.begin(), second_picks.end());
  int odd_misses = 0, even_misses = 0;
  // Slots count from 1, so slot 1 is pooled[0] and is looked up among the first diameters, slot 2
  // among the second.
  for (std::size_t slot = 1; slot <= pooled.size(); ++slot) {
    const float value = pooled[slot - 1];
    const std::vector<float>& source = slot % 2 == 1 ? first_picks : second_picks;
    // The match is exact, so a pooled value must be an unaltered copy of a measurement. Binary
    // search relies on both sources having been sorted above.
    const bool found = std::binary_search(source.begin(), source.end(), value);
    (slot % 2 == 1 ? odd_misses : even_misses) += !found;
  }
  EXPECT_EQ(odd_misses, 0);
  EXPECT_EQ(even_misses, 0);
}

TEST_F(HeadlessRun, EveryWeightIsTheSingleProductOfAPooledValueAndAThickness) {
  std::vector<float> pooled = series_->columns[kPooled];
  std::sort(pooled.begin(), pooled.end());
  std::vector<float> thickness = series_->columns[kThickness];
  std::sort(thickness.begin(), thickness.end());
  // std::unique removes only neighbouring duplicates, hence the sort before it. Repeated
  // thicknesses would not change the result, only repeat the search.
  thickness.erase(std::unique(thickness.begin(), thickness.end()), thickness.end());
  int misses = 0;
  for (const float weight : series_->columns[kWeight]) {
    const bool found = std::any_of(thickness.begin(), thickness.end(), [&](float t) {
      // Only pooled values within a relative 1e-6 of weight / t can give the product.
      const double near = static_cast<double>(weight) / t;
      // For weight 10 and thickness 2 the search covers pooled values from about 4.99999 to
      // 5.00001. Rounding a product to single precision shifts it by less than 1e-7 relative, so
      // the right factor cannot fall outside.
      auto it =
          std::lower_bound(pooled.begin(), pooled.end(), static_cast<float>(near * (1 - 1e-6)));
      for (; it != pooled.end() && *it <= static_cast<float>(near * (1 + 1e-6)); ++it) {
        // The product is formed in extended precision and rounded once, then must equal the weight
        // exactly. The range above only narrows the candidates.
        if (static_cast<float>(static_cast<long double>(*it) * t) == weight) return true;
      }
      return false;
    });
    misses += !found;
  }
  EXPECT_EQ(misses, 0);
}

TEST_F(HeadlessRun, TheSameClockGivesByteIdenticalFiles) {
  const TRun again = Run("again.png", "again.csv");
  ASSERT_EQ(again.exit_code, 0) << again.err;
  EXPECT_EQ(again.out, run_->out);
  EXPECT_TRUE(ReadFileBytes(*folder_ / "again.png") == ReadFileBytes(*folder_ / "screen.png"));
  EXPECT_TRUE(ReadFileBytes(*folder_ / "again.csv") == ReadFileBytes(*folder_ / "series.csv"));
  EXPECT_TRUE(ReadFileBytes(*folder_ / "again.png.wav") ==
              ReadFileBytes(*folder_ / "screen.png.wav"));
}

TEST_F(HeadlessRun, RecordsTheClosingToneFor300Milliseconds) {
  const std::string wav = ReadFileBytes(*folder_ / "screen.png.wav");
  constexpr std::size_t kHeader = 44;
  // Without this check a file shorter than the header would make the unsigned subtraction below
  // wrap to a huge number.
  ASSERT_GT(wav.size(), kHeader);
  // This comes to 13230 bytes of samples after the header.
  EXPECT_EQ(wav.size() - kHeader, 44100u * 300 / 1000);
}

// The output files are created as any other program's files: readable and writable by everyone
// the umask lets through.
TEST(OutputFiles, AreCreatedWithTheModeThatTheUmaskLeaves) {
  for (const mode_t mask : {mode_t{022}, mode_t{002}, mode_t{077}, mode_t{0}}) {
    SCOPED_TRACE(testing::Message() << "umask " << std::oct << mask);
    const TempFolder folder;
    // The umask belongs to the whole process and is inherited by the program started below. The
    // folder is created before the change, so the mask under test does not affect it.
    const mode_t previous = umask(mask);
    const TRun run =
        RunProgram(MEASDEMO_BINARY, {"--screenshot", folder / "s.png", "--series", folder / "s.csv",
                                     "--wav", folder / "s.wav", "--mute", "--no-wait"});
    // Restored before the first assertion, so that a failure which leaves the test early cannot
    // pass the changed mask on to later tests.
    umask(previous);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    for (const char* name : {"s.png", "s.csv", "s.wav"}) {
      SCOPED_TRACE(name);
      struct stat file {};
      ASSERT_EQ(stat((folder / name).c_str(), &file), 0);
      // The mask 07777 drops the file type bits and keeps the permissions. The expected modes are
      // 0644 for umask 022, 0664 for 002, 0600 for 077 and 0666 for 0.
      EXPECT_EQ(file.st_mode & 07777, 0666 & ~mask);
    }
  }
}

}  // namespace
