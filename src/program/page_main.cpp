// The page's entry point: the program's demonstration on the browser backend, or the explore
// mode, as the page's address asks (program/page_address.h). The page shows the state of the run
// and holds the report, as text for screen readers and where a test can read them; in the explore
// mode it learns each screen's language and layers, for its buttons' labels and states.
#include <emscripten.h>

#include <cstddef>
#include <optional>
#include <string>
#include <variant>

#include "backends/browser/browser_backend.h"
#include "program/clock_reading.h"
#include "program/explore.h"
#include "program/page_address.h"
#include "program/report.h"
#include "program/scenario.h"
#include "program/wiring.h"

EM_JS(int, page_parameter_count, (), { return Module.page.parameters.length; });

// Copies the name (`part` 0) or the value (1) of the address's parameter `index` into `text`, at
// most `size` bytes with the terminating zero, and gives its length in bytes.
EM_JS(int, page_parameter_part, (int index, int part, char* text, int size), {
  const value = Module.page.parameters[index][part];
  stringToUTF8(value, text, size);
  return lengthBytesUTF8(value);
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

std::string ParameterPart(int index, int part) {
  const int size = page_parameter_part(index, part, nullptr, 0);
  std::string text(static_cast<std::size_t>(size) + 1, '\0');
  page_parameter_part(index, part, text.data(), size + 1);
  text.resize(static_cast<std::size_t>(size));
  return text;
}

// What the address asks for, or nullopt with the page saying why it cannot be run.
std::optional<program::TPageRun> ReadAddress() {
  program::TAddressParameters parameters;
  const int count = page_parameter_count();
  for (int index = 0; index < count; ++index) {
    parameters.emplace_back(ParameterPart(index, 0), ParameterPart(index, 1));
  }
  const std::variant<program::TPageRun, program::TAddressProblem> read =
      program::ReadPageAddress(parameters);
  if (const auto* run = std::get_if<program::TPageRun>(&read)) return *run;
  const auto& problem = std::get<program::TAddressProblem>(read);
  page_fail(problem.Line.c_str(), problem.Needed.c_str());
  return std::nullopt;
}

void FailWithoutCanvas() {
  page_fail("", "This page needs a browser that can draw on a 2D canvas.");
}

int Demonstrate(backends::browser::BrowserBackend& backend, const program::TPageRun& run) {
  const std::optional<program::TInstruments> parts = program::Demonstrate(&backend, run.English);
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
// when the session ends. The screens of the address's keys come one after another: between them
// the browser gets control once a frame, so that the page answers while they are drawn.
int Explore(backends::browser::BrowserBackend& backend, const program::TPageRun& run) {
  const program::TExploreStart start{.Clock = run.Clock.value_or(support::SystemTimeOfDay()),
                                     .English = run.English,
                                     .Keys = run.Keys,
                                     .NoWait = run.NoWait,
                                     .Report = true};
  std::size_t screens = 0;
  const auto tell_page = [&](const program::TExploreState& state, program::TExploreView& view) {
    page_explore(state.English, static_cast<int>(state.Selected), state.Theory,
                 state.Sampling == program::TSampling::kIndependent, state.Axes, state.Help);
    backend.AfterPaint([&view] { page_report(program::ExploreReport(view).c_str()); });
    // The first screen and those of the address's keys but the last are followed by another.
    if (++screens <= run.Keys.size()) backend.LetBrowserRun();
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
  const std::optional<program::TPageRun> run = ReadAddress();
  if (!run) return 2;
  if (run->Clock) program::FixClock(*run->Clock);
  backends::browser::BrowserBackend backend;
  program::WireBackend(&backend, backends::browser::Sleep);
  return run->Explore ? Explore(backend, *run) : Demonstrate(backend, *run);
}
