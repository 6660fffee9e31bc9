// The explore mode's key names and what each key does to the state.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "devices/devices.h"
#include "explore_presses.h"
#include "program/explore_keys.h"
#include "program/explore_state.h"
#include "program/explore_text.h"

namespace {

using enum instrum::TDistributeFunctionType;
using explore_test::Press;
using explore_test::ThenRepeated;
using program::ApplyKey;
using program::TExploreState;
using program::TNote;

TEST(ExploreKeys, NamesGiveTheirKeysInOrder) {
  struct TRow {
    const char* text;
    std::vector<devices::TKeyCode> keys;
  };
  const std::vector<TRow> rows{
      {"T I 2 L <Left> <Up>", {'T', 'I', '2', 'L', devices::kKeyLeft, devices::kKeyUp}},
      {"  t  i ", {'T', 'I'}},
      {"", {}},
      {"<Space> <SPACE> <f1> <Esc> <Escape>",
       {' ', ' ', devices::kKeyF1, devices::kKeyEscape, devices::kKeyEscape}},
      {"<Down> <Right> q", {devices::kKeyDown, devices::kKeyRight, 'Q'}},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.text);
    std::string problem;
    EXPECT_EQ(program::ParseKeyNames(row.text, problem), row.keys);
  }
}

TEST(ExploreKeys, ABadNameIsNamedInTheProblem) {
  for (const char* bad : {"TI", "<Foo>", "<>", "%", "T <Left", "Left"}) {
    SCOPED_TRACE(bad);
    std::string problem;
    EXPECT_FALSE(program::ParseKeyNames(bad, problem));
    EXPECT_NE(problem.find("is not a key"), std::string::npos);
  }
}

TEST(ExploreState, KeysChangeWhatTheyName) {
  TExploreState state = program::InitialExploreState({12, 34, 56, 99}, false);
  EXPECT_EQ(state.Count(), 2000);
  ApplyKey(state, ' ');
  EXPECT_EQ(state.Clock.Seconds, 57);
  EXPECT_EQ(state.Clock.Hundredths, 0);
  ApplyKey(state, devices::kKeyUp);
  ApplyKey(state, devices::kKeyUp);
  ApplyKey(state, devices::kKeyUp);
  ApplyKey(state, devices::kKeyUp);
  EXPECT_EQ(state.Count(), 16000);
  for (int i = 0; i < 10; ++i) ApplyKey(state, devices::kKeyDown);
  EXPECT_EQ(state.Count(), 100);
  ApplyKey(state, '3');
  EXPECT_EQ(state.Selected, 2u);
  ApplyKey(state, devices::kKeyRight);
  EXPECT_NEAR(state.Basic[2].Spread, 2.2, 1e-12);
  EXPECT_NEAR(state.Basic[0].Spread, 40.0 / std::sqrt(2.0), 1e-12);
  EXPECT_EQ(ApplyKey(state, 'Q'), program::TKeyEffect::kQuit);
  EXPECT_EQ(ApplyKey(state, devices::kKeyEscape), program::TKeyEffect::kQuit);
}

// Every law keeps the spread; the Rayleigh and Maxwell laws, with one parameter, cannot keep the
// centre as well, and say so.
TEST(ExploreState, LawCyclesThroughAllSixKeepingTheSpreadAndWhereItCanTheCentre) {
  TExploreState state = program::InitialExploreState({}, false);
  std::vector<instrum::TDistributeFunctionType> seen;
  for (int i = 0; i < 6; ++i) {
    ApplyKey(state, 'L');
    seen.push_back(state.Basic[0].Type);
    const theory::TLaw law = program::TheoryOf(state.Basic[0]);
    SCOPED_TRACE(static_cast<int>(law.Type));
    EXPECT_NEAR(theory::Sigma(law), 40.0 / std::sqrt(2.0), 1e-3);
    const bool one_parameter = law.Type == instrum::dftRelay || law.Type == instrum::dftMaxwell;
    EXPECT_EQ(state.Note, one_parameter ? program::TNote::kSpreadKept : program::TNote::kNone);
    if (!one_parameter) {
      EXPECT_NEAR(theory::Mean(law), 360.0, 1e-3);
    }
  }
  EXPECT_EQ(seen, (std::vector<instrum::TDistributeFunctionType>{
                      instrum::dftSmooth, instrum::dftUser, instrum::dftGauss, instrum::dftRelay,
                      instrum::dftMaxwell, instrum::dftHarmonic}));
}

// A spread the law's setters would refuse is not taken: an arcsine deflection above its centre.
TEST(ExploreState, SpreadStopsWhereTheLawCannotTakeIt) {
  TExploreState state = program::InitialExploreState({}, false);
  for (int i = 0; i < 100; ++i) ApplyKey(state, devices::kKeyRight);
  const theory::TLaw p = program::TheoryOf(state.Basic[0]);
  EXPECT_LE(p.A, p.B);
  EXPECT_GT(p.A * 1.1f, p.B);
  for (int i = 0; i < 40; ++i) ApplyKey(state, devices::kKeyLeft);
  EXPECT_LT(state.Basic[0].Spread, 10.0);
}

TEST(ExploreState, HelpGoesWithAnyOtherKey) {
  TExploreState state = program::InitialExploreState({}, false);
  ApplyKey(state, 'H');
  EXPECT_TRUE(state.Help);
  ApplyKey(state, 'T');
  EXPECT_FALSE(state.Help);
  ApplyKey(state, devices::kKeyF1);
  ApplyKey(state, devices::kKeyF1);
  EXPECT_FALSE(state.Help);
}

TEST(ExploreState, ClockReadingsCarryThroughMidnight) {
  const support::TTimeOfDay next = program::NextReading({23, 59, 59, 99});
  EXPECT_EQ(next.Hours, 0);
  EXPECT_EQ(next.Minutes, 0);
  EXPECT_EQ(next.Seconds, 0);
  EXPECT_EQ(next.Hundredths, 0);
}

// One press scales the selected spread by exactly 0.9 or 1.1, so that a press each way does not
// come back (0.9 x 1.1 = 0.99); the law the instrument is given has the spread's single.
TEST(ExploreState, EachArrowScalesTheSelectedSpreadByATenthOfItself) {
  struct TRow {
    const char* keys;
    std::size_t basic;
    double spread;
    theory::TLaw law;
  };
  const std::vector<TRow> rows{
      {"3 <Left>", 2, 1.8, {dftGauss, 1.8f, 10.0f}},
      {"3 <Left> <Left>", 2, 1.62, {dftGauss, 1.62f, 10.0f}},
      {"3 <Right>", 2, 2.2, {dftGauss, 2.2f, 10.0f}},
      {"3 <Left> <Right>", 2, 1.98, {dftGauss, 1.98f, 10.0f}},
      {"2 <Right> <Right>", 1, 24.2, {dftGauss, 24.2f, 560.0f}},
      // The arcsine law's deflection is its spread times sqrt(2): 40 x 0.9.
      {"<Left>", 0, 0.9 * 40.0 / std::sqrt(2.0), {dftHarmonic, 36.0f, 360.0f}},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.keys);
    const TExploreState start = program::InitialExploreState({12, 34, 56, 78}, true);
    TExploreState state = start;
    Press(state, row.keys);
    EXPECT_EQ(state.Note, TNote::kNone);
    EXPECT_DOUBLE_EQ(state.Basic[row.basic].Spread, row.spread);
    EXPECT_EQ(state.Basic[row.basic].Centre, start.Basic[row.basic].Centre);
    EXPECT_EQ(program::TheoryOf(state.Basic[row.basic]), row.law);
    for (std::size_t other = 0; other < 3; ++other) {
      if (other == row.basic) continue;
      EXPECT_EQ(state.Basic[other].Spread, start.Basic[other].Spread) << other;
    }
  }
}

// How many presses each way a spread takes before it is refused, and why. Thickness, normal(10,
// 2): 2 x 1.1^5 = 3.22 puts 0.095 % below 0, 3.54 would put 0.24 %; 2 x 0.9^50 = 0.0103 is above
// a thousandth of the centre, 0.0093 is not. Diameter 2, normal(560, 20): 20 x 1.1^23 = 179.1
// (0.09 %), 197.0 (0.22 %); 20 x 0.9^33 = 0.618, 0.556 is below 0.56. Diameter 1, arcsine(360,
// 40): a deflection of 40 x 1.1^23 = 357.8, where 393.6 would pass the centre and the setters
// refuse it; sigma 28.28 x 0.9^41 = 0.376, 0.339 is below 0.36. Diameter 1 on the Rayleigh law
// keeps sigma 28.28 and the centre 360: 28.28 x 1.1^26 = 337.1, 370.8 is above the centre. Nine
// presses down and fourteen up leave the thickness at 2 x 0.9^9 x 1.1^14 = 2.94, and the next
// press up would give 3.2367, which puts 0.1002 % below 0.
TEST(ExploreState, ASpreadIsRefusedAtThePressThatWouldLeaveTheDomainAndStaysAsItWas) {
  struct TRow {
    std::string select;
    devices::TKeyCode key;
    int taken;
    TNote refusal;
  };
  const std::vector<TRow> rows{
      {"3", devices::kKeyRight, 5, TNote::kBelowZero},
      {"3", devices::kKeyLeft, 50, TNote::kTooNarrow},
      {"2", devices::kKeyRight, 23, TNote::kBelowZero},
      {"2", devices::kKeyLeft, 33, TNote::kTooNarrow},
      {"1", devices::kKeyRight, 23, TNote::kBelowZero},
      {"1", devices::kKeyLeft, 41, TNote::kTooNarrow},
      {"1 L L L L", devices::kKeyRight, 26, TNote::kTooWide},
      {ThenRepeated("3", "<Left>", 9), devices::kKeyRight, 14, TNote::kBelowZero},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(testing::Message()
                 << row.select << (row.key == devices::kKeyLeft ? " <Left>" : " <Right>"));
    TExploreState state = program::InitialExploreState({12, 34, 56, 78}, true);
    Press(state, row.select);
    const std::size_t basic = state.Selected;
    const double factor = row.key == devices::kKeyLeft ? 0.9 : 1.1;
    double spread = state.Basic[basic].Spread;
    for (int press = 1; press <= row.taken; ++press) {
      ApplyKey(state, row.key);
      spread *= factor;
      ASSERT_EQ(state.Note, TNote::kNone) << "press " << press;
      ASSERT_DOUBLE_EQ(state.Basic[basic].Spread, spread) << "press " << press;
    }
    const program::TQuantityLaw kept = state.Basic[basic];
    for (int again = 0; again < 2; ++again) {
      ApplyKey(state, row.key);
      EXPECT_EQ(state.Note, row.refusal);
      EXPECT_EQ(state.Basic[basic].Spread, kept.Spread);
      EXPECT_EQ(state.Basic[basic].Type, kept.Type);
    }
    ApplyKey(state, 'T');
    EXPECT_EQ(state.Note, TNote::kNone);
  }
}

TEST(ExploreState, CountsStepThroughEveryNumberAndStopAtBothEnds) {
  TExploreState state = program::InitialExploreState({}, false);
  std::vector<int> seen;
  for (int press = 0; press < 4; ++press) {
    ApplyKey(state, devices::kKeyUp);
    seen.push_back(state.Count());
  }
  for (int press = 0; press < 8; ++press) {
    ApplyKey(state, devices::kKeyDown);
    seen.push_back(state.Count());
  }
  EXPECT_EQ(seen, (std::vector<int>{5000, 10000, 16000, 16000, 10000, 5000, 2000, 1000, 500, 200,
                                    100, 100}));
}

// The thickness, sigma 2 about 10, through all six laws: each law's parameters from that sigma
// by its closed form, and the centre kept through the one-parameter laws for the next.
TEST(ExploreState, TheLawCycleGivesEachLawTheSpreadAndTheCentre) {
  struct TRow {
    instrum::TDistributeFunctionType type;
    double a, b;
    TNote note;
  };
  const double sigma = 2.0;
  const std::vector<TRow> rows{
      {dftRelay, sigma / std::sqrt((4.0 - std::numbers::pi) / 2.0), 0.0, TNote::kSpreadKept},
      {dftMaxwell, sigma / std::sqrt((3.0 * std::numbers::pi - 8.0) / std::numbers::pi), 0.0,
       TNote::kSpreadKept},
      {dftHarmonic, sigma * std::sqrt(2.0), 10.0, TNote::kNone},
      {dftSmooth, 10.0 - sigma * std::sqrt(3.0), 10.0 + sigma * std::sqrt(3.0), TNote::kNone},
      {dftUser, sigma * std::sqrt(6.0), 10.0, TNote::kNone},
      {dftGauss, sigma, 10.0, TNote::kNone},
  };
  TExploreState state = program::InitialExploreState({}, false);
  Press(state, "3");
  for (const TRow& row : rows) {
    SCOPED_TRACE(static_cast<int>(row.type));
    ApplyKey(state, 'L');
    EXPECT_EQ(state.Note, row.note);
    EXPECT_EQ(state.Basic[2].Spread, sigma);
    EXPECT_EQ(state.Basic[2].Centre, 10.0);
    const theory::TLaw law = program::TheoryOf(state.Basic[2]);
    EXPECT_EQ(law.Type, row.type);
    EXPECT_FLOAT_EQ(static_cast<float>(law.A), static_cast<float>(row.a));
    EXPECT_FLOAT_EQ(static_cast<float>(law.B), static_cast<float>(row.b));
  }
}

// L passes over the laws that cannot take the spread: the thickness on the Rayleigh law at sigma
// 2 x 1.1^14 = 7.59 goes to the Maxwell law, then past the arcsine (a deflection of 10.7 above
// its centre 10), uniform (from -3.1), triangular (from -8.6) and normal laws (9 % below 0) back
// to the Rayleigh law.
TEST(ExploreState, TheLawCyclePassesOverLawsThatCannotTakeTheSpread) {
  TExploreState state = program::InitialExploreState({}, false);
  Press(state, "3 L");
  for (int press = 0; press < 14; ++press) ApplyKey(state, devices::kKeyRight);
  ASSERT_EQ(state.Note, TNote::kNone);
  ASSERT_NEAR(state.Basic[2].Spread, 7.5949966717, 1e-10);
  ApplyKey(state, 'L');
  EXPECT_EQ(state.Basic[2].Type, dftMaxwell);
  ApplyKey(state, 'L');
  EXPECT_EQ(state.Basic[2].Type, dftRelay);
  EXPECT_EQ(state.Note, TNote::kSpreadKept);
}

TEST(ExploreState, ClockReadingsAreWrittenWithTwoDigitsInEveryField) {
  struct TRow {
    support::TTimeOfDay t;
    const char* text;
  };
  const std::vector<TRow> rows{{{12, 34, 56, 5}, "12:34:56.05"},
                               {{1, 2, 3, 4}, "01:02:03.04"},
                               {{0, 0, 0, 0}, "00:00:00.00"},
                               {{23, 59, 59, 99}, "23:59:59.99"},
                               {{9, 10, 9, 10}, "09:10:09.10"}};
  for (const TRow& row : rows) EXPECT_EQ(program::ClockText(row.t), row.text);
}

// Space walks through a whole day a hundredth at a time: each reading is the one after the last,
// counted in hundredths since midnight, and midnight follows 23:59:59.99.
TEST(ExploreState, TheNextReadingIsAHundredthLaterThroughAWholeDay) {
  constexpr int kPerDay = 24 * 60 * 60 * 100;
  support::TTimeOfDay t{0, 0, 0, 0};
  for (int k = 1; k <= kPerDay; ++k) {
    t = program::NextReading(t);
    const int due = k % kPerDay;
    const int at = ((t.Hours * 60 + t.Minutes) * 60 + t.Seconds) * 100 + t.Hundredths;
    ASSERT_EQ(at, due) << program::ClockText(t);
    ASSERT_TRUE(t.Hours < 24 && t.Minutes < 60 && t.Seconds < 60 && t.Hundredths < 100)
        << program::ClockText(t);
  }
}

// The status line, whole: the clock with its leading zeros, the scheme and N, or for one screen
// what the last key refused or kept.
TEST(ExploreState, TheStatusLineSaysTheStateOrWhatTheLastKeyDidNotDo) {
  struct TRow {
    std::string keys;
    const char* line;
  };
  const std::vector<TRow> rows{
      {"", "H:help  01:02:03.04  stratified  N=2000  theory off  1: arcsine"},
      {"I T <Down> <Down> <Down> <Down> 3",
       "H:help  01:02:03.04  independent  N=100  theory on  3: normal"},
      {"<Space> <Up> <Up> <Up> 2",
       "H:help  01:02:03.05  stratified  N=16000  theory off  2: normal"},
      {"3 L", "H:help  one parameter: spread kept  theory off  3: Rayleigh"},
      {ThenRepeated("3", "<Right>", 6),
       "H:help  refused: over 0.1 % of values below 0  theory off  3: normal"},
      {ThenRepeated("1 L L L L", "<Right>", 27),
       "H:help  refused: spread above the centre  theory off  1: Rayleigh"},
      {ThenRepeated("3", "<Left>", 51),
       "H:help  refused: spread below 0.001 of centre  theory off  3: normal"},
      {"3 L <Left>", "H:help  01:02:03.04  stratified  N=2000  theory off  3: Rayleigh"},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.keys);
    TExploreState state = program::InitialExploreState({1, 2, 3, 4}, true);
    Press(state, row.keys);
    EXPECT_EQ(program::StatusLine(state), row.line);
  }
}

}  // namespace
