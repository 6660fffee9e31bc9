/*
 * Turns the page address's decoded parameters into the settings of a run, or into the first
 * problem found. The names are checked as a whole before a value is read, so the later lookups can
 * take the first match as the only one. Each reader then fills its own part of one shared TPageRun
 * and returns nullopt when it has no objection, which lets the next reader go on. The keys come
 * last because they are accepted only once the explore flag has been read.
 */
#include "program/page_address.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "files/quote.h"
#include "program/clock_reading.h"
#include "program/explore_keys.h"

namespace program {
namespace {

using files::Quoted;

// A name added here passes the name check, but has no effect until ReadPageAddress also reads it;
// the sentence that lists the names for the user is written out separately in NamesProblem.
constexpr std::array<std::string_view, 5> kParameters{"clock", "nowait", "explore", "keys", "lang"};

// The value of parameter `name`, or nullopt when the address has none.
std::optional<std::string> ValueOf(const TAddressParameters& parameters, std::string_view name) {
  const auto found = std::find_if(parameters.begin(), parameters.end(),
                                  [&](const auto& parameter) { return parameter.first == name; });
  if (found == parameters.end()) return std::nullopt;
  return found->second;
}

// An unknown parameter, or one given more than once.
std::optional<TAddressProblem> NamesProblem(const TAddressParameters& parameters) {
  // Unknown names are looked for in the whole address first, so an unknown name given twice is
  // reported as unknown, not as repeated. The comparison is exact: "Clock" is not "clock".
  for (const auto& [name, value] : parameters) {
    if (std::find(kParameters.begin(), kParameters.end(), name) == kParameters.end()) {
      return TAddressProblem{
          "The address has a parameter that the page does not know: " + Quoted(name) + ".",
          "The page takes clock, nowait, explore, keys and lang."};
    }
  }
  for (const std::string_view name : kParameters) {
    const auto count =
        std::count_if(parameters.begin(), parameters.end(),
                      [&](const auto& parameter) { return parameter.first == name; });
    if (count > 1) {
      return TAddressProblem{"The address gives ?" + std::string(name) + "= more than once.",
                             "Give each parameter once."};
    }
  }
  return std::nullopt;
}

// A flag: absent, or 1.
std::optional<TAddressProblem> ReadFlag(const TAddressParameters& parameters, std::string_view name,
                                        bool& flag) {
  const std::optional<std::string> value = ValueOf(parameters, name);
  // Set even when the value is refused; that does no harm, since the caller then returns the
  // problem and drops the run.
  flag = value.has_value();
  // Only "1" is taken: nowait=0 and an empty value are refused, not read as off.
  if (!value || *value == "1") return std::nullopt;
  return TAddressProblem{"The value of ?" + std::string(name) +
                             "= in the address is not valid: " + Quoted(*value) + ".",
                         "Give it as ?" + std::string(name) + "=1, or leave it out."};
}

std::optional<TAddressProblem> ReadClock(const TAddressParameters& parameters, TPageRun& run) {
  const std::optional<std::string> clock = ValueOf(parameters, "clock");
  if (!clock) return std::nullopt;
  run.Clock = ParseClock(*clock);
  if (run.Clock) return std::nullopt;
  return TAddressProblem{"The clock reading in the address is not valid: " + Quoted(*clock) + ".",
                         "Give it as ?clock=HH:MM:SS.cc, for example ?clock=12:34:56.78."};
}

std::optional<TAddressProblem> ReadLanguage(const TAddressParameters& parameters, TPageRun& run) {
  const std::optional<std::string> lang = ValueOf(parameters, "lang");
  // An absent value compares unequal to "en", so English stays false without a test of its own.
  run.English = lang == "en";
  if (!lang || *lang == "ru" || *lang == "en") return std::nullopt;
  return TAddressProblem{"The language in the address is not valid: " + Quoted(*lang) + ".",
                         "Give it as ?lang=ru or ?lang=en."};
}

std::optional<TAddressProblem> ReadKeys(const TAddressParameters& parameters, TPageRun& run) {
  const std::optional<std::string> keys = ValueOf(parameters, "keys");
  if (!keys) return std::nullopt;
  // Tested before the value is parsed, so even an empty ?keys= is refused without explore=1.
  if (!run.Explore) {
    return TAddressProblem{"The address gives ?keys= without ?explore=1.",
                           "Keys are for the explore mode: add explore=1."};
  }
  std::string problem;
  std::optional<std::vector<devices::TKeyCode>> codes = ParseKeyNames(*keys, problem);
  if (!codes) return TAddressProblem{"The keys in the address are not valid:", problem + "."};
  // Counts parsed keys, not characters: 500 pass, 501 are refused.
  if (codes->size() > kMaxPageKeys) {
    return TAddressProblem{"The address gives " + std::to_string(codes->size()) +
                               " keys; the page applies at most " + std::to_string(kMaxPageKeys) +
                               ".",
                           "Give fewer in ?keys=, and type the rest."};
  }
  run.Keys = std::move(*codes);
  return std::nullopt;
}

}  // namespace

std::variant<TPageRun, TAddressProblem> ReadPageAddress(const TAddressParameters& parameters) {
  TPageRun run;
  std::optional<TAddressProblem> problem = NamesProblem(parameters);
  if (!problem) problem = ReadClock(parameters, run);
  if (!problem) problem = ReadFlag(parameters, "nowait", run.NoWait);
  if (!problem) problem = ReadFlag(parameters, "explore", run.Explore);
  if (!problem) problem = ReadLanguage(parameters, run);
  if (!problem) problem = ReadKeys(parameters, run);
  // Moves the problem's two strings out instead of copying them.
  if (problem) return *std::move(problem);
  return run;
}

}  // namespace program
