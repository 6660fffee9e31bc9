// The explore mode: the demonstration's screen, which then stays open and changes with keys (from
// --keys first, then from the keyboard) until Esc or Q.
#pragma once

#include <optional>
#include <string>

#include "devices/devices.h"
#include "program/options.h"
#include "program/scenario.h"

namespace program {

struct TExploreResult {
  TInstruments Parts;  // as last drawn
  std::string Report;  // the report of the last screen, for --report
};

// Starts graphics, draws the first screen with the closing tone, applies the keys of --keys and
// then, unless --no-wait is given, those the backend reads, until Esc or Q or until it has no
// more (the window closed, no terminal). Ctrl-C ends the program. nullopt when graphics cannot be
// started; `backend` may then be nullptr.
std::optional<TExploreResult> Explore(const TOptions& options, devices::Backend* backend);

}  // namespace program
