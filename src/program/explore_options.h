// The explore mode as the command line starts it.
#pragma once

#include <optional>

#include "devices/devices.h"
#include "program/explore.h"
#include "program/options.h"

namespace program {

// The session of the command line: its clock reading (or else the system's time of day), --lang,
// --keys, --no-wait and --report.
std::optional<TExploreResult> Explore(const TOptions& options, devices::Backend* backend);

}  // namespace program
