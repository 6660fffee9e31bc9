// The explore mode's screen: the demonstration's plots and text blocks for the state's laws,
// counts, clock reading and sampling scheme, and over them the layers the state asks for: the
// laws' curves with their means, deviations and distances, the axes, the status line on the last
// text row and the help overlay.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "devices/devices.h"
#include "graph/surface.h"
#include "instrum/theory.h"
#include "program/explore_state.h"
#include "program/scenario.h"

namespace program {

// What one drawing of the screen gives, the quantities in drawing order.
struct TExploreView {
  // The laws of the basic quantities; the five quantities' laws are made from them where they
  // are used, the theory layer and the report.
  std::array<theory::TLaw, kBasicQuantities> BasicLaws;
  TInstruments Parts;
  // The Kolmogorov distances of the series from their laws, found where they are shown.
  std::optional<std::array<double, 5>> Distances;
};

// The scenario's setup for the state: its count, its names, and each basic quantity's law, range
// and sampling scheme.
TScenarioSetup ExploreSetup(const TExploreState& state);

// Draws the screen for the state, on a cleared screen, presenting it only where the scenario
// presents it on `backend`. The scenario runs with the program's arithmetic trapping, as in the
// demonstration.
TExploreView DrawExplore(const TExploreState& state, devices::Backend& backend);

// The screens of one session, each drawn as DrawExplore draws it. A state that differs from the
// one drawn last only in what lies over the scenario's screen (the selected quantity, theory,
// axes, help) is drawn over the scenario's screen and instruments as they were drawn last: the
// scenario would draw them again pixel for pixel, and the distances found for them still hold.
class TExploreScreens {
 public:
  TExploreView& Draw(const TExploreState& state, devices::Backend& backend);

 private:
  std::optional<TExploreState> scenario_;  // the last state drawn, its layers off
  std::unique_ptr<graph::Surface> scenario_screen_ = std::make_unique<graph::Surface>();
  TExploreView view_;
};

// The layers over the scenario's screen: theory, axes, status line, help. The instruments' windows
// are moved while they are drawn over and left as they were.
void DrawLayers(const TExploreState& state, TExploreView& view);

// The report: each text block as the screen shows it, followed by "law E = ", "law S = " and
// "D = ", five decimals each. UTF-8.
std::string ExploreReport(TExploreView& view);

}  // namespace program
