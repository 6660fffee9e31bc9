// The page's entry point: the program's demonstration on the browser backend. The clock reading
// comes from the page's address (?clock=HH:MM:SS.cc) or else the browser's local time of day;
// ?nowait=1 ends without the final key, as --no-wait does. ?explore=1 runs the explore mode
// instead, with ?keys= and ?lang= as --keys and --lang give them. The page shows the state of the
// run and holds the report, as text for screen readers and where a test can read them; in the
// explore mode it learns each screen's language and layers, for its buttons' labels and states.
#include <emscripten.h>

#include <optional>
#include <string>
#include <vector>

#include "backends/browser/browser_backend.h"
#include "program/clock_reading.h"
#include "program/explore.h"
#include "program/explore_keys.h"
#include "program/report.h"
#include "program/scenario.h"
#include "program/wiring.h"

// Copies the address's parameter `name` into `value` (at most `size` bytes with the terminating
// zero) and gives its length in bytes, or -1 when the address has no such parameter.
EM_JS(int, page_parameter, (const char* name, char* value, int size), {
  const text = Module.page.parameter(UTF8ToString(name));
  if (text == null) return -1;
  stringToUTF8(text, value, size);
  return lengthBytesUTF8(text);
});

EM_JS(void, page_report, (const char* utf8), { Module.page.report(UTF8ToString(utf8)); });

// Shows `line`, or else the last line the program wrote, and then what is needed, instead of the
// screen.
EM_JS(void, page_fail, (const char* line, const char* needed),
      { Module.page.fail(UTF8ToString(line), UTF8ToString(needed)); });

EM_JS(void, page_ended, (), { Module.page.ended(); });

// What an explore screen shows beside its pixels: its language, its layers, the selected quantity.
EM_JS(void, page_explore,
      (bool english, int selected, bool theory, bool independent, bool axes, bool help), {
        Module.page.explore({
          english : english,
          selected : selected,
          theory : theory,
          independent : independent,
          axes : axes,
          help : help
        });
      });

namespace {

// The address's parameter `name`, or nullopt when it has none.
std::optional<std::string> Parameter(const char* name) {
  const int size = page_parameter(name, nullptr, 0);
  if (size < 0) return std::nullopt;
  std::string value(static_cast<std::size_t>(size) + 1, '\0');
  page_parameter(name, value.data(), size + 1);
  value.resize(static_cast<std::size_t>(size));
  return value;
}

bool FlagParameter(const char* name) {
  return Parameter(name) == "1";
}

// What the address asks for.
struct TPageRun {
  std::optional<support::TTimeOfDay> Clock;
  bool NoWait = false;
  bool Explore = false;
  bool English = false;
  std::vector<devices::TKeyCode> Keys;
};

// False, with the page saying why, when ?clock= is given but is not a reading.
bool ReadClock(TPageRun& run) {
  const std::optional<std::string> clock = Parameter("clock");
  if (!clock) return true;
  run.Clock = program::ParseClock(*clock);
  if (run.Clock) return true;
  page_fail("The clock reading in the address is not valid.",
            "Give it as ?clock=HH:MM:SS.cc, for example ?clock=12:34:56.78.");
  return false;
}

// False, with the page saying why, when ?lang= or ?keys= is not valid or comes without
// ?explore=1.
bool ReadExplore(TPageRun& run) {
  run.Explore = FlagParameter("explore");
  const std::optional<std::string> lang = Parameter("lang");
  const std::optional<std::string> keys = Parameter("keys");
  if (!run.Explore && (lang || keys)) {
    page_fail("The address gives ?lang= or ?keys= without ?explore=1.",
              "They set up the explore mode: add explore=1.");
    return false;
  }
  if (lang && *lang != "ru" && *lang != "en") {
    page_fail("The language in the address is not valid.", "Give it as ?lang=ru or ?lang=en.");
    return false;
  }
  run.English = lang == "en";
  std::string problem;
  const std::optional<std::vector<devices::TKeyCode>> codes =
      program::ParseKeyNames(keys.value_or(""), problem);
  if (!codes) {
    page_fail("The keys in the address are not valid:", (problem + ".").c_str());
    return false;
  }
  run.Keys = *codes;
  return true;
}

std::optional<TPageRun> ReadAddress() {
  TPageRun run;
  run.NoWait = FlagParameter("nowait");
  if (!ReadClock(run) || !ReadExplore(run)) return std::nullopt;
  return run;
}

void FailWithoutCanvas() {
  page_fail("", "This page needs a browser that can draw on a 2D canvas.");
}

int Demonstrate(backends::browser::BrowserBackend& backend, const TPageRun& run) {
  const std::optional<program::TInstruments> parts = program::Demonstrate(&backend);
  if (!parts) {
    FailWithoutCanvas();
    return 1;
  }
  page_report(program::ReportText(*parts).c_str());
  if (!run.NoWait) backend.WaitForKey();
  page_ended();
  return 0;
}

// The page knows at once what each screen shows beside its pixels; the screen's report follows
// the screen: it is put on the page once the screen is painted, before the next key is read, and
// when the session ends.
int Explore(backends::browser::BrowserBackend& backend, const TPageRun& run) {
  const program::TExploreStart start{.Clock = run.Clock.value_or(support::SystemTimeOfDay()),
                                     .English = run.English,
                                     .Keys = run.Keys,
                                     .NoWait = run.NoWait,
                                     .Report = true};
  const auto tell_page = [&backend](const program::TExploreState& state,
                                    program::TExploreView& view) {
    page_explore(state.English, static_cast<int>(state.Selected), state.Theory,
                 state.Sampling == program::TSampling::kIndependent, state.Axes, state.Help);
    backend.AfterPaint([&view] { page_report(program::ExploreReport(view).c_str()); });
  };
  const std::optional<program::TExploreResult> result =
      program::Explore(start, &backend, tell_page);
  backend.AfterPaint({});
  if (!result) {
    FailWithoutCanvas();
    return 1;
  }
  page_report(result->Report->c_str());
  page_ended();
  return 0;
}

}  // namespace

int main() {
  const std::optional<TPageRun> run = ReadAddress();
  if (!run) return 2;
  if (run->Clock) program::FixClock(*run->Clock);
  backends::browser::BrowserBackend backend;
  program::WireBackend(&backend, backends::browser::Sleep);
  return run->Explore ? Explore(backend, *run) : Demonstrate(backend, *run);
}
