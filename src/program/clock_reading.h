// The clock reading as it is written on the command line and in the page's address.
#pragma once

#include <optional>
#include <string_view>

#include "support/random.h"

namespace program {

// "HH:MM:SS.cc", two digits each, as a time of day; nullopt if malformed or out of range.
std::optional<support::TTimeOfDay> ParseClock(std::string_view text);

// Every reseeding of the random source on this thread reads `reading` from now on, instead of the
// system time.
void FixClock(support::TTimeOfDay reading);

}  // namespace program
