// The explore mode's screen: one experiment's five series drawn as the demonstration draws them,
// and over them the layers the state asks for: the laws' curves, the axes, the theory layer's
// text blocks, the status line on the last text row and the help overlay.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "devices/devices.h"
#include "graph/surface.h"
#include "instrum/theory.h"
#include "program/explore_experiment.h"
#include "program/explore_figures.h"
#include "program/explore_laws.h"
#include "program/explore_state.h"
#include "program/scenario.h"

namespace program {

// One experiment, with what is found about it where it is shown.
struct TExploreView {
  TExperimentSetup Experiment;
  TInstruments Parts;
  TQuantityLaws* Laws = nullptr;  // the session's: where the five laws are made and kept
  std::optional<std::array<TFigures, 5>> Figures;
};

// Runs the state's experiment, with the program's arithmetic trapping as in the demonstration.
TExploreView ExploreView(const TExploreState& state, TQuantityLaws& laws);

// The five quantities' laws and figures, in drawing order, made the first time they are asked for.
const std::array<theory::TDistribution, 5>& LawsOf(TExploreView& view);
const std::array<TFigures, 5>& FiguresOf(TExploreView& view);

// The names of the five quantities' laws, in drawing order: the basic laws' own, "mixture" and
// "product".
std::array<std::string, 5> LawNamesOf(const TExploreView& view, bool english);

// Draws the screen for the state on a cleared screen: the view's five quantities as the scenario
// draws them, presenting where it presents on `backend`, then the layers.
void DrawExplore(const TExploreState& state, TExploreView& view, devices::Backend& backend);

// The screens of one session, each the screen DrawExplore draws for its state. A state whose
// experiment is the one drawn last differs from it only in what lies over the instruments (the
// selected quantity, theory, axes, help, the note): its experiment would give the same series and
// its instruments the same pixels, so the view, with the figures already found for it, and the
// screen of its instruments are kept, and only the layers are drawn again over that screen.
class TExploreScreens {
 public:
  TExploreScreens() = default;
  // The view points into the session's laws.
  TExploreScreens(const TExploreScreens&) = delete;
  TExploreScreens& operator=(const TExploreScreens&) = delete;

  TExploreView& Draw(const TExploreState& state, devices::Backend& backend);

 private:
  TQuantityLaws laws_;
  std::optional<TExploreView> view_;
  std::unique_ptr<graph::Surface> instruments_ = std::make_unique<graph::Surface>();
};

}  // namespace program
