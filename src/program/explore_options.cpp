// The explore session as the command line asks for it.
#include <string>

#include "program/explore_keys.h"
#include "program/explore_options.h"

namespace program {

std::optional<TExploreResult> Explore(const TOptions& options, devices::Backend* backend) {
  std::string ignored;
  const TExploreStart start{
      .Clock = options.Clock.value_or(support::SystemTimeOfDay()),
      .English = options.English,
      .Keys = ParseKeyNames(options.Keys, ignored).value_or(std::vector<devices::TKeyCode>{}),
      .NoWait = options.NoWait,
      .Report = options.Report};
  return Explore(start, backend);
}

}  // namespace program
