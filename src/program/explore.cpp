/*
 * Runs one session as a loop of key, state change and full redraw. The state starts from the given
 * clock and language, ApplyKey alters it, and each redraw passes it to the same screens object.
 * The start's keys go through the same steps as keys read later, and `view` follows the latest
 * draw until Result takes the instruments out of it.
 */
#include "program/explore.h"

#include "program/explore_view.h"
#include "program/faults.h"
#include "program/interrupt.h"
#include "program/scenario.h"
#include "program/startup.h"

namespace program {
namespace {

// The backend for a redraw: the screen is shown once, when it is complete, by the next key wait.
class Unpresented final : public devices::Backend {
 public:
  explicit Unpresented(devices::Backend& inner) : inner_(inner) {}
  graph::Display& display() override { return inner_.display(); }
  devices::AudioSink* audio() override { return inner_.audio(); }
  void Present() override {}
  devices::TKeyResult WaitForKey() override { return inner_.WaitForKey(); }
  devices::TKeyPress ReadKey() override { return inner_.ReadKey(); }

 private:
  devices::Backend& inner_;
};

// The report is made first, while the view still holds its instruments; the move then empties them
// out of it, so this comes last in a session.
TExploreResult Result(TExploreView& view, const TExploreStart& start) {
  std::optional<std::string> report;
  if (start.Report) report = ExploreReport(view);
  return {std::move(view.Parts), std::move(report)};
}

}  // namespace

std::optional<TExploreResult> Explore(const TExploreStart& start, devices::Backend* backend,
                                      const TScreenDrawn& drawn) {
  {
    const TrapScope traps(TTraps::kOn);
    if (!VgaStartup()) return std::nullopt;
  }
  TExploreState state = InitialExploreState(start.Clock, start.English);
  TExploreScreens screens;
  TExploreView* view = &screens.Draw(state, *backend);
  if (drawn) drawn(state, *view);
  {
    const TrapScope traps(TTraps::kOn);
    PlayClosingSignal();
  }
  backend->Present();

  Unpresented quiet(*backend);
  const auto redraw = [&] {
    view = &screens.Draw(state, quiet);
    if (drawn) drawn(state, *view);
  };
  for (const devices::TKeyCode key : start.Keys) {
    // A quitting key draws nothing, so the result is that of the screen before it.
    if (ApplyKey(state, key) == TKeyEffect::kQuit) return Result(*view, start);
    redraw();
  }
  // No key wait follows here to show the last redraw, so it is presented directly.
  if (start.NoWait) {
    backend->Present();
    return Result(*view, start);
  }
  for (;;) {
    const devices::TKeyPress press = backend->ReadKey();
    if (press.Result == devices::TKeyResult::kInterrupted) EndInterrupted();
    if (press.Result == devices::TKeyResult::kClosed) return Result(*view, start);
    if (ApplyKey(state, press.Code) == TKeyEffect::kQuit) return Result(*view, start);
    redraw();
  }
}

}  // namespace program
