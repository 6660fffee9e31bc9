// A session's screens, drawn over the last instruments' screen where a key leaves the experiment as
// it was, equal the screens drawn from scratch for the same states, with the same reports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "explore_screen.h"
#include "graph/graph.h"
#include "program/explore_laws.h"
#include "program/explore_report.h"
#include "program/explore_state.h"
#include "program/explore_view.h"

namespace {

using program::TExploreState;

class ExploreScreens : public ExploreScreen {};

TEST_F(ExploreScreens, EqualTheScreensDrawnFromScratchKeyAfterKey) {
  struct TStep {
    devices::TKeyCode key;
    bool keeps_instruments;  // the key changes only what lies over them
  };
  // Layer keys between keys that change the series, the names or the count; the distances are
  // found by the theory layer or first by the report. The thickness's sixth Right is refused (it
  // would put values below 0), and Z means nothing: neither changes the experiment.
  const std::vector<TStep> steps{{'T', true},
                                 {'A', true},
                                 {'H', true},
                                 {'2', true},
                                 {' ', false},
                                 {'T', true},
                                 {'E', false},
                                 {'A', true},
                                 {'L', false},
                                 {'H', true},
                                 {'H', true},
                                 {'3', true},
                                 {'I', false},
                                 {'T', true},
                                 {devices::kKeyRight, false},
                                 {devices::kKeyRight, false},
                                 {devices::kKeyRight, false},
                                 {devices::kKeyRight, false},
                                 {devices::kKeyRight, false},
                                 {devices::kKeyRight, true},
                                 {'A', true},
                                 {devices::kKeyDown, false},
                                 {'Z', true},
                                 {'T', true}};
  TExploreState state = program::InitialExploreState({12, 34, 56, 78}, false);
  program::TExploreScreens screens;
  const instrum::TInstrument* shown = screens.Draw(state, backend_).Parts.Diameter1.get();
  for (const TStep& step : steps) {
    SCOPED_TRACE(testing::Message() << "after key " << step.key);
    program::ApplyKey(state, step.key);
    program::TExploreView& view = screens.Draw(state, backend_);
    const graph::Surface drawn = graph::Screen();
    const std::string report = program::ExploreReport(view);
    EXPECT_EQ(view.Parts.Diameter1.get() == shown, step.keeps_instruments);
    shown = view.Parts.Diameter1.get();

    program::TQuantityLaws fresh_laws;
    program::TExploreView fresh = program::ExploreView(state, fresh_laws);
    program::DrawExplore(state, fresh, backend_);
    EXPECT_TRUE(graph::Screen() == drawn);
    EXPECT_EQ(program::ExploreReport(fresh), report);
  }
}

}  // namespace
