// Explore's screen drawn headless on a fresh screen for each test: graphics started before it and
// closed after, the state's keys applied, its experiment run and drawn as the session draws it.
#pragma once

#include <gtest/gtest.h>

#include <csignal>

#include "backends/headless/headless.h"
#include "graph/graph.h"
#include "platform/console.h"
#include "program/explore_laws.h"
#include "program/explore_state.h"
#include "program/explore_view.h"
#include "program/startup.h"

class ExploreScreen : public testing::Test {
 protected:
  void SetUp() override {
    graph::SetDisplay(&backend_.display());
    console::Reset();
    ASSERT_TRUE(program::VgaStartup());
  }
  void TearDown() override {
    graph::CloseGraph();
    graph::SetDisplay(nullptr);
  }
  // Applies the keys written in `keys` (blanks between them are skipped), then draws the state.
  program::TExploreView Draw(program::TExploreState& state, const char* keys = "") {
    for (const char* k = keys; *k != '\0'; ++k) {
      if (*k != ' ') program::ApplyKey(state, static_cast<devices::TKeyCode>(*k));
    }
    program::TExploreView view = program::ExploreView(state, laws_);
    program::DrawExplore(state, view, backend_);
    return view;
  }

  volatile std::sig_atomic_t no_interrupt_ = 0;
  backends::HeadlessBackend backend_{no_interrupt_};
  program::TQuantityLaws laws_;
};
