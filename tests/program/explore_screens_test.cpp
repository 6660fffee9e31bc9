// A session's screens, drawn over the scenario's screen where only the layers change, equal the
// screens drawn from scratch for the same states, with the same reports.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "backends/headless/headless.h"
#include "fakes/memory_screen.h"
#include "program/explore_state.h"
#include "program/explore_view.h"

namespace {

using program::TExploreState;

class ExploreScreens : public MemoryScreenTest {};

TEST_F(ExploreScreens, EqualTheScreensDrawnFromScratchKeyAfterKey) {
  // The screen is the test's; the backend presents nothing.
  const volatile std::sig_atomic_t no_interrupt = 0;
  backends::HeadlessBackend backend(no_interrupt);
  TExploreState state = program::InitialExploreState({12, 34, 56, 78}, false);
  program::TExploreScreens screens;
  screens.Draw(state, backend);
  // Layer keys between keys that change the series, the names or the count; the distances are
  // found by the theory layer or first by the report.
  const std::vector<devices::TKeyCode> keys{'T', 'A', 'H',
                                            '2', ' ', 'T',
                                            'E', 'A', 'L',
                                            'H', 'H', '3',
                                            'I', 'T', devices::kKeyRight,
                                            'A', 'T', devices::kKeyDown,
                                            'T'};
  for (const devices::TKeyCode key : keys) {
    SCOPED_TRACE(testing::Message() << "after key " << key);
    const instrum::TInstrument* before = screens.Draw(state, backend).Parts.Diameter1.get();
    program::ApplyKey(state, key);
    program::TExploreView& view = screens.Draw(state, backend);
    const graph::Surface drawn = screen();
    const std::string report = program::ExploreReport(view);
    // A key that changes only the layers keeps the instruments it draws over.
    const bool layers_only = key == 'T' || key == 'A' || key == 'H' || key == '2' || key == '3';
    EXPECT_EQ(view.Parts.Diameter1.get() == before, layers_only);

    program::TExploreView fresh = program::DrawExplore(state, backend);
    EXPECT_TRUE(screen() == drawn);
    EXPECT_EQ(program::ExploreReport(fresh), report);
  }
}

}  // namespace
