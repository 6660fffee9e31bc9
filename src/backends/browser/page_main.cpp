// The page's entry point: the program's demonstration on the browser backend. The clock reading
// comes from the page's address (?clock=HH:MM:SS.cc) or else the browser's local time of day;
// ?nowait=1 ends without the final key, as --no-wait does. The page shows the state of the run
// and holds the report where a test can read them.
#include <emscripten.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

#include "backends/browser/browser_backend.h"
#include "graph/graph.h"
#include "platform/ports.h"
#include "program/clock_reading.h"
#include "program/report.h"
#include "program/scenario.h"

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

namespace {

// A parameter of the page's address. A value too long for the buffer is cut short, which keeps
// it as invalid as it was: no valid value is that long.
struct TParameter {
  std::array<char, 16> text{};
  int size = -1;  // in bytes; -1: the address has no such parameter
  bool present() const { return size >= 0; }
  std::string_view view() const {
    return {text.data(), std::min(static_cast<std::size_t>(size), text.size() - 1)};
  }
};

TParameter Parameter(const char* name) {
  TParameter parameter;
  parameter.size = page_parameter(name, parameter.text.data(), int{parameter.text.size()});
  return parameter;
}

// False, with the page saying why, when ?clock= is given but is not a reading.
bool UseClockParameter() {
  const TParameter clock = Parameter("clock");
  if (!clock.present()) return true;
  const std::optional<support::TTimeOfDay> reading = program::ParseClock(clock.view());
  if (!reading) {
    page_fail("The clock reading in the address is not valid.",
              "Give it as ?clock=HH:MM:SS.cc, for example ?clock=12:34:56.78.");
    return false;
  }
  program::FixClock(*reading);
  return true;
}

bool NoWait() {
  const TParameter no_wait = Parameter("nowait");
  return no_wait.present() && no_wait.view() == "1";
}

}  // namespace

int main() {
  if (!UseClockParameter()) return 2;
  backends::browser::BrowserBackend backend;
  bios::SetSleeper(backends::browser::Sleep);
  graph::SetDisplay(&backend.display());
  platform::SetAudioSink(backend.audio());
  const std::optional<program::TInstruments> parts = program::Demonstrate(&backend);
  if (!parts) {
    page_fail("", "This page needs a browser that can draw on a 2D canvas.");
    return 1;
  }
  page_report(program::ReportText(*parts).c_str());
  if (!NoWait()) backend.WaitForKey();
  page_ended();
  return 0;
}
