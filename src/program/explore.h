// The explore mode: the demonstration's screen, which then stays open and changes with keys (given
// first, then from the keyboard) until Esc or Q. The program starts it from its command line, the
// page from its address.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "devices/devices.h"
#include "program/explore_report.h"
#include "program/explore_state.h"
#include "program/explore_view.h"
#include "program/scenario.h"
#include "support/random.h"

namespace program {

struct TExploreResult {
  TInstruments Parts;                 // as last drawn
  std::optional<std::string> Report;  // the report of the last screen, where the start wants it
};

// What a session starts from.
struct TExploreStart {
  support::TTimeOfDay Clock{};          // the reading of the first series
  bool English = false;                 // labels in English
  std::vector<devices::TKeyCode> Keys;  // applied in order before any key is read
  bool NoWait = false;                  // end after those keys
  bool Report = false;                  // give the last screen's report
};

// Told of every screen the session draws, the first included, with the state it shows, before
// it is shown.
using TScreenDrawn = std::function<void(const TExploreState& state, TExploreView& view)>;

// Starts graphics, draws the first screen with the closing tone, applies the start's keys and
// then, unless it says not to wait, those the backend reads, until Esc or Q or until it has no
// more (the window closed, no terminal). Ctrl-C ends the program. nullopt when graphics cannot be
// started; `backend` may then be nullptr.
std::optional<TExploreResult> Explore(const TExploreStart& start, devices::Backend* backend,
                                      const TScreenDrawn& drawn = {});

}  // namespace program
