/*
 * Runs the experiment a state describes and draws it in two stages, the instruments first and the
 * layers over them. TExploreScreens keeps the last view with a picture of its bare instruments, so
 * a key that changes only the layers needs no new run; DrawExplore draws both stages afresh.
 */
#include "program/explore_view.h"

#include <cstddef>

#include "graph/graph.h"
#include "program/explore_layers.h"
#include "program/explore_text.h"
#include "program/faults.h"

namespace program {

// The view keeps a pointer to `laws`, which must therefore outlive it.
TExploreView ExploreView(const TExploreState& state, TQuantityLaws& laws) {
  TExploreView view{.Experiment = ExperimentOf(state), .Parts = {}, .Laws = &laws, .Figures = {}};
  const TrapScope traps(TTraps::kOn);
  view.Parts = RunExperiment(view.Experiment);
  return view;
}

const std::array<theory::TDistribution, 5>& LawsOf(TExploreView& view) {
  return view.Laws->For(view.Experiment.Laws);
}

// Computed at the first call and kept, so the series in Parts must not change afterwards. The
// reference points into the view and lasts no longer than it.
const std::array<TFigures, 5>& FiguresOf(TExploreView& view) {
  if (!view.Figures) view.Figures = FiguresOf(view.Parts, LawsOf(view));
  return *view.Figures;
}

std::array<std::string, 5> LawNamesOf(const TExploreView& view, bool english) {
  const std::array<theory::TLaw, kBasicQuantities>& basic = view.Experiment.Laws;
  // In drawing order, so that DrawLayers can use one index for instruments, figures and names.
  return {LawName(TLawKind::kBasic, basic[0].Type, english),
          LawName(TLawKind::kBasic, basic[1].Type, english),
          LawName(TLawKind::kBasic, basic[2].Type, english),
          LawName(TLawKind::kMixture, instrum::dftUnknown, english),
          LawName(TLawKind::kProduct, instrum::dftUnknown, english)};
}

namespace {

// The view's five quantities as the scenario draws them, on a cleared screen.
void DrawInstruments(TExploreView& view, devices::Backend& backend) {
  graph::SetFillStyle(graph::SolidFill, graph::Black);
  graph::Bar(0, 0, graph::GetMaxX(), graph::GetMaxY());
  const TrapScope traps(TTraps::kOn);
  ShowInstruments(view.Parts, backend);
}

// The layers the state asks for, over the instruments.
void DrawLayers(const TExploreState& state, TExploreView& view) {
  if (state.Theory || state.Axes) {
    const std::array<instrum::TInstrument*, 5> order = view.Parts.InDrawingOrder();
    const std::array<std::string, 5> names = LawNamesOf(view, state.English);
    for (std::size_t b = 0; b < order.size(); ++b) {
      const TPlotScales scales = ScalesOf(*order[b]);
      if (state.Theory) {
        // Asked for only with the theory on, so that axes alone cost no figures; after the first
        // quantity the stored ones are reused.
        const TFigures& figures = FiguresOf(view)[b];
        DrawTheoryCurves(*order[b], scales, LawsOf(view)[b], figures.Gap);
        WriteTheoryBlock(b, TheoryBlockLines(*order[b], figures, names[b]));
      }
      if (state.Axes) DrawAxes(*order[b], scales);
    }
  }
  // The help comes last, to lie over everything else.
  DrawStatusLine(state);
  if (state.Help) DrawHelp(state.English);
}

}  // namespace

void DrawExplore(const TExploreState& state, TExploreView& view, devices::Backend& backend) {
  DrawInstruments(view, backend);
  DrawLayers(state, view);
}

TExploreView& TExploreScreens::Draw(const TExploreState& state, devices::Backend& backend) {
  // An equal setup means the same series, so the stored picture is put back, which also wipes the
  // previous layers. That picture has to be taken before DrawLayers, or old layers would return
  // with each restore.
  if (view_ && view_->Experiment == ExperimentOf(state)) {
    graph::Screen() = *instruments_;
  } else {
    view_ = ExploreView(state, laws_);
    DrawInstruments(*view_, backend);
    *instruments_ = graph::Screen();
  }
  DrawLayers(state, *view_);
  // Refers to the stored view, which the next Draw with another setup replaces.
  return *view_;
}

}  // namespace program
