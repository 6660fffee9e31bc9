// The explore mode's series against the laws it names, as a student would check them: the built
// program's --series and --report after keys that once gave a series that did not follow its
// law, each checked against the law computed here from its parameters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "graph/surface.h"
#include "helpers/png_read.h"
#include "helpers/run_program.h"
#include "screen_text.h"

namespace {

using testing_support::RowText;
using testing_support::RunProgram;
using testing_support::TempFolder;

constexpr const char* kClock = "12:34:56.78";
constexpr int kStatusRow = 29;
// The columns of --series, in drawing order.
constexpr std::size_t kDiameter1 = 0;
constexpr std::size_t kDiameter2 = 1;
constexpr std::size_t kThickness = 2;

struct TExplored {
  std::vector<std::vector<double>> columns;
  std::vector<std::string> report;
  std::string status;
};

TExplored Explore(const std::string& keys) {
  TempFolder folder;
  const testing_support::TRun run =
      RunProgram(MEASDEMO_BINARY, {"--explore", "--keys", keys, "--series", folder / "s.csv",
                                   "--screenshot", folder / "s.png", "--report", "--no-wait",
                                   "--mute", "--clock", kClock, "--lang", "en"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  TExplored explored;
  std::istringstream csv(testing_support::ReadFileBytes(folder / "s.csv"));
  std::string line;
  std::getline(csv, line);
  while (std::getline(csv, line)) {
    std::istringstream row(line);
    std::string cell;
    for (std::size_t c = 0; std::getline(row, cell, ','); ++c) {
      if (explored.columns.size() <= c) explored.columns.resize(c + 1);
      explored.columns[c].push_back(std::strtod(cell.c_str(), nullptr));
    }
  }
  std::istringstream report(run.out);
  while (std::getline(report, line)) explored.report.push_back(line);
  if (const std::optional<graph::Surface> screen = testing_support::ReadPng(folder / "s.png")) {
    explored.status = RowText(*screen, kStatusRow);
  }
  return explored;
}

// `first`, then `key` `times` times over, then `last`, separated by blanks.
std::string Keys(const std::string& first, const std::string& key, int times,
                 const std::string& last = {}) {
  std::string keys = first;
  for (int i = 0; i < times; ++i) {
    keys += ' ';
    keys += key;
  }
  keys += last;
  return keys;
}

double NormalCdf(double x, double mean, double sigma) {
  return 0.5 * std::erfc(-(x - mean) / (sigma * std::numbers::sqrt2));
}

double ArcsineCdf(double x, double centre, double deflection) {
  const double z = std::clamp((x - centre) / deflection, -1.0, 1.0);
  return 0.5 + std::asin(z) / std::numbers::pi;
}

template <typename Cdf>
double Distance(std::vector<double> values, Cdf cdf) {
  std::sort(values.begin(), values.end());
  const double n = static_cast<double>(values.size());
  double distance = 0.0;
  for (std::size_t i = 0; i < values.size(); ++i) {
    const double F = cdf(values[i]);
    distance = std::max(
        {distance, (static_cast<double>(i) + 1.0) / n - F, F - static_cast<double>(i) / n});
  }
  return distance;
}

double Mean(const std::vector<double>& values) {
  double sum = 0.0;
  for (const double v : values) sum += v;
  return sum / static_cast<double>(values.size());
}

double Deviation(const std::vector<double>& values) {
  const double mean = Mean(values);
  double squares = 0.0;
  for (const double v : values) squares += (v - mean) * (v - mean);
  return std::sqrt(squares / static_cast<double>(values.size()));
}

double Correlation(const std::vector<double>& a, const std::vector<double>& b) {
  const double ma = Mean(a);
  const double mb = Mean(b);
  double ab = 0.0;
  for (std::size_t i = 0; i < a.size(); ++i) ab += (a[i] - ma) * (b[i] - mb);
  return ab / static_cast<double>(a.size()) / (Deviation(a) * Deviation(b));
}

// The value of the report line that starts with `label` in the block of `quantity`.
double Reported(const TExplored& explored, const std::string& quantity, const std::string& label) {
  const auto block = std::find(explored.report.begin(), explored.report.end(), quantity);
  for (auto line = block; line != explored.report.end(); ++line) {
    if (line->starts_with(label)) return std::strtod(line->c_str() + label.size(), nullptr);
  }
  ADD_FAILURE() << "no line " << label << " for " << quantity;
  return 0.0;
}

// The 5 % critical value of the Kolmogorov distance for 2,000 independent draws (exactly
// 0.030283, tables of the exact distribution).
constexpr double kCritical2000 = 0.0303;

// Diameter 2 on the uniform law keeps its whole table inside the law's interval, 560 -+ 20 sqrt(3):
// the last slot once held a fill value from 0 up.
TEST(ExploreFaults, EverySlotOfAUniformSeriesLiesInItsInterval) {
  const TExplored explored = Explore("T A 2 L L L L");
  ASSERT_GT(explored.columns.size(), kDiameter2);
  const std::vector<double>& values = explored.columns[kDiameter2];
  ASSERT_EQ(values.size(), 2000u);
  const double half = 20.0 * std::sqrt(3.0);
  EXPECT_GE(*std::min_element(values.begin(), values.end()), 560.0 - half - 1e-4);
  EXPECT_LE(*std::max_element(values.begin(), values.end()), 560.0 + half + 1e-4);
  EXPECT_NEAR(Deviation(values), 20.0, 0.2);
}

// After a change of law or spread the range is the one the new law needs: diameter 1 on the
// arcsine law of deflection 40 * 0.9^3, the thickness on the arcsine law of deflection 2 sqrt(2);
// no value outside the law's interval, and the series close to the law.
TEST(ExploreFaults, AnArcsineSeriesStaysWithinItsInterval) {
  struct TRow {
    const char* keys;
    std::size_t column;
    double centre, deflection;
  };
  const std::vector<TRow> rows{
      {"1 <Left> <Left> <Left>", kDiameter1, 360.0, 40.0 * 0.9 * 0.9 * 0.9},
      {"3 L L L", kThickness, 10.0, 2.0 * std::numbers::sqrt2},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.keys);
    const TExplored explored = Explore(row.keys);
    ASSERT_GT(explored.columns.size(), row.column);
    const std::vector<double>& values = explored.columns[row.column];
    const double slack = 1e-5 * row.centre;  // the law's parameters and values are singles
    EXPECT_GE(*std::min_element(values.begin(), values.end()), row.centre - row.deflection - slack);
    EXPECT_LE(*std::max_element(values.begin(), values.end()), row.centre + row.deflection + slack);
    const double distance =
        Distance(values, [&](double x) { return ArcsineCdf(x, row.centre, row.deflection); });
    EXPECT_LT(distance, kCritical2000);
  }
}

// At small spreads the stratified series of the thickness keeps close to its normal law: it once
// collapsed into a few intervals.
TEST(ExploreFaults, AStratifiedSeriesFollowsItsLawAtSmallSpreads) {
  for (const int presses : {30, 40, 60}) {
    SCOPED_TRACE(presses);
    const TExplored explored = Explore(Keys("3", "<Left>", presses));
    ASSERT_GT(explored.columns.size(), kThickness);
    const double sigma = Reported(explored, "Thickness", "law S = ");
    EXPECT_LT(sigma, 2.0 * std::pow(0.9, 29));
    const std::vector<double>& values = explored.columns[kThickness];
    const double distance = Distance(values, [&](double x) { return NormalCdf(x, 10.0, sigma); });
    EXPECT_LT(distance, kCritical2000 / 2.0);
  }
}

// A spread that would put values of the thickness below 0 is refused, and the status line says
// so; no value is 0, and both schemes follow the law the report names.
TEST(ExploreFaults, NoSeriesIsClippedAtZero) {
  for (const char* scheme : {"", " I"}) {
    SCOPED_TRACE(scheme);
    const TExplored explored = Explore(Keys("3", "<Right>", 40, scheme));
    ASSERT_GT(explored.columns.size(), kThickness);
    const std::vector<double>& values = explored.columns[kThickness];
    EXPECT_EQ(std::count(values.begin(), values.end(), 0.0), 0);
    const double sigma = Reported(explored, "Thickness", "law S = ");
    EXPECT_LE(NormalCdf(0.0, 10.0, sigma), 1e-3);
    EXPECT_LT(Distance(values, [&](double x) { return NormalCdf(x, 10.0, sigma); }), kCritical2000);
    EXPECT_NEAR(Mean(values), 10.0, 4.0 * sigma / std::sqrt(2000.0));
  }
  const TExplored refused = Explore(Keys("3", "<Right>", 40));
  EXPECT_NE(refused.status.find("refused: over 0.1 % of values below 0"), std::string::npos)
      << refused.status;
}

// Independent draws of different quantities come from different stretches of the random stream:
// the diameters are uncorrelated, the thickness no function of diameter 2, and their distances
// from their laws differ.
TEST(ExploreFaults, IndependentQuantitiesAreIndependent) {
  const TExplored explored = Explore("I");
  ASSERT_GT(explored.columns.size(), kThickness);
  const std::vector<double>& first = explored.columns[kDiameter1];
  const std::vector<double>& second = explored.columns[kDiameter2];
  const std::vector<double>& thickness = explored.columns[kThickness];
  const double limit = 4.0 / std::sqrt(2000.0);
  EXPECT_LT(std::fabs(Correlation(first, second)), limit);
  EXPECT_LT(std::fabs(Correlation(second, thickness)), limit);
  const double d1 = Distance(first, [](double x) { return ArcsineCdf(x, 360.0, 40.0); });
  const double d2 = Distance(second, [](double x) { return NormalCdf(x, 560.0, 20.0); });
  const double d3 = Distance(thickness, [](double x) { return NormalCdf(x, 10.0, 2.0); });
  EXPECT_NE(d1, d2);
  EXPECT_NE(d2, d3);
  for (const double d : {d1, d2, d3}) EXPECT_LT(d, 0.05);
}

// The Rayleigh law, which has one parameter, takes the spread of the normal law before it (its
// mean then follows from it), and the status line says what it kept.
TEST(ExploreFaults, ARayleighLawKeepsTheSpread) {
  const TExplored explored = Explore("2 L");
  ASSERT_GT(explored.columns.size(), kDiameter2);
  EXPECT_NEAR(Deviation(explored.columns[kDiameter2]), 20.0, 1.0);
  EXPECT_NE(explored.status.find("one parameter: spread kept"), std::string::npos)
      << explored.status;
}

}  // namespace
