// What the page's address may ask for, checked as the command line is: each parameter known and
// given at most once, each value one that the parameter takes, and else one sentence that says
// what is wrong and how to write it, with the value repeated safely (files::Quoted).
//
//   clock=HH:MM:SS.cc  the clock reading, as --clock (default: the browser's local time of day)
//   nowait=1           end without the final key, as --no-wait
//   explore=1          the explore mode, as --explore
//   keys=T I <Left>    explore mode only: keys applied first, as --keys, at most kMaxPageKeys
//   lang=ru, lang=en   the labels' language, as --lang
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "devices/devices.h"
#include "support/random.h"

namespace program {

// More keys than anyone types into an address by hand; each is a redraw before the first key
// the page reads.
inline constexpr std::size_t kMaxPageKeys = 500;

struct TPageRun {
  std::optional<support::TTimeOfDay> Clock;
  bool NoWait = false;
  bool Explore = false;
  bool English = false;
  std::vector<devices::TKeyCode> Keys;
};

// Why the address cannot be run: the line that says so, and what is needed instead.
struct TAddressProblem {
  std::string Line;
  std::string Needed;
};

// The address's parameters as names and values, decoded, in their order.
using TAddressParameters = std::vector<std::pair<std::string, std::string>>;

std::variant<TPageRun, TAddressProblem> ReadPageAddress(const TAddressParameters& parameters);

}  // namespace program
