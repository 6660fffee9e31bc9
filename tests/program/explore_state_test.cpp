// The explore mode's key names and what each key does to the state.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "devices/devices.h"
#include "program/explore_keys.h"
#include "program/explore_state.h"

namespace {

using program::ApplyKey;
using program::TExploreState;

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

}  // namespace
