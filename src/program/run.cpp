// The whole run: start-up, the demonstration, the closing tone and the final key, with the
// backend that the command line chooses: a window, or files only.
#include "program/run.h"

#include <unistd.h>

#include <iostream>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include "backends/headless/headless.h"
#include "files/wav.h"
#include "program/address_space.h"
#include "program/clock_reading.h"
#include "program/ending.h"
#include "program/exit_code.h"
#include "program/explore_options.h"
#include "program/faults.h"
#include "program/guarded_backend.h"
#include "program/handoff.h"
#include "program/interrupt.h"
#include "program/options.h"
#include "program/outputs.h"
#include "program/scenario.h"
#include "program/wiring.h"

namespace program {
namespace {

// A headless run has nothing that sounds in real time: the wait's time is only recorded.
void NoSleep(std::chrono::microseconds) {}

void Complain(const std::string& problem) {
  std::cerr << "measdemo: " << problem << '\n';
}

void Warn(const char* line) {
  Complain(line);
}

// Called from the window system's handler of a broken connection, which must not return. Nothing
// has been put in place yet: output files are, only at the end of a complete run.
[[noreturn]] void EndDisplayLost() {
  EndAtOnce(TExitCode::kDisplayLost, STDERR_FILENO,
            "measdemo: the connection to the display was lost\n");
}

// The window that a window run goes to: one the executable loads, or none, for which
// `window_error` says why (empty: no window system can be reached here).
std::unique_ptr<devices::Backend> ChooseBackend(const TOptions& options,
                                                const TExecutable& executable,
                                                std::string window_error) {
  if (options.Headless()) return std::make_unique<backends::HeadlessBackend>(InterruptRequest());
  std::unique_ptr<devices::Backend> backend;
  if (executable.Load != nullptr) {
    backend = executable.Load({.Scale = options.Scale,
                               .Mute = options.Mute,
                               .InterruptRequest = &InterruptRequest(),
                               .Warn = Warn,
                               .DisplayLost = EndDisplayLost,
                               .OutOfMemory = EndOutOfMemory},
                              window_error);
  }
  // No window system at all is told by the failure line and the one line after it alone; a
  // window that could not be had where not even its libraries fit is memory running out.
  if (!backend && !window_error.empty()) {
    if (!AddressSpaceLeft(kWindowLibrariesSpace)) EndOutOfMemory();
    Complain(window_error);
  }
  return backend;
}

// The demonstration with the program's arithmetic trapping.
std::optional<TInstruments> DemonstrateTrapped(devices::Backend* backend, bool english) {
  const TrapScope traps(TTraps::kOn);
  return Demonstrate(backend, english);
}

TExitCode Run(const TOptions& options, const Outputs& outputs, const TExecutable& executable,
              const std::string& window_error) {
  InstallFaultHandler();
  if (options.Clock) FixClock(*options.Clock);
  files::WavRecorder recording;
  std::unique_ptr<devices::Backend> chosen = ChooseBackend(options, executable, window_error);
  std::optional<GuardedBackend> backend;
  if (chosen) backend.emplace(std::move(chosen), options.Wav.empty() ? nullptr : &recording);
  WireBackend(backend ? &*backend : nullptr, options.Headless() ? NoSleep : nullptr);

  std::optional<TInstruments> parts;
  std::optional<std::string> explore_report;
  if (options.Explore) {
    if (std::optional<TExploreResult> explored = Explore(options, backend ? &*backend : nullptr)) {
      parts = std::move(explored->Parts);
      explore_report = std::move(explored->Report);
    }
  } else {
    parts = DemonstrateTrapped(backend ? &*backend : nullptr, options.English);
  }
  if (!parts) {
    Complain("no window can be shown here; --screenshot FILE.png runs without one");
    return TExitCode::kNoScreen;
  }
  if (!options.Explore && !options.NoWait &&
      backend->WaitForKey() == devices::TKeyResult::kInterrupted) {
    EndInterrupted();
  }
  EndIfInterrupted();
  const std::string* report = explore_report ? &*explore_report : nullptr;
  if (const std::string error = outputs.Write({*parts, *backend->screen(), recording, report});
      !error.empty()) {
    Complain(error);
    return TExitCode::kOutputFailed;
  }
  return TExitCode::kOk;
}

// The end of a complete headless run, all of whose files are in place: the process ends without
// the C++ runtime's static destructors (its streams and locales), which cost a sizeable share of
// so short a run; the system reclaims the rest. Sanitizer builds end normally, so that the leak
// check still runs.
void EndCompleteHeadlessRun() {
#ifndef __SANITIZE_ADDRESS__
  EndAtOnce(TExitCode::kOk);
#endif
}

// Everything is checked, and every output file's temporary file made, before anything runs; a
// window run that goes to the twin goes before the checks.
TExitCode ParseAndRun(int argc, char** argv, const TExecutable& executable,
                      bool standard_output_closed) {
  const auto parsed = ParseCommandLine(argc, argv, std::cout, std::cerr, standard_output_closed);
  if (const auto* code = std::get_if<TExitCode>(&parsed)) return *code;
  const auto& options = std::get<TOptions>(parsed);
  std::string window_error;
  if (!options.Headless() && executable.Twin != nullptr) {
    window_error = HandOverWindowRun(argv, executable.Twin);
  }
  Outputs outputs;
  if (const std::string problem =
          outputs.Prepare(options, standard_output_closed, executable.Companions);
      !problem.empty()) {
    Complain(problem);
    return TExitCode::kUsage;
  }
  EndIfInterrupted();
  const TExitCode code = Run(options, outputs, executable, window_error);
  if (code == TExitCode::kOk && options.Headless()) EndCompleteHeadlessRun();
  return code;
}

}  // namespace

// A failed allocation where the exception could not be made (its emergency reserve is taken at
// start-up, and may be missing) or could not pass (a destructor, a noexcept function) ends the
// program here instead of in std::terminate.
void InstallHandlers() {
  InstallInterruptHandlers();
  std::set_new_handler(EndOutOfMemory);
}

int Main(int argc, char** argv, const TExecutable& executable) {
  const bool standard_output_closed = OccupyClosedStandardStreams();
  try {
    return ToInt(ParseAndRun(argc, argv, executable, standard_output_closed));
  } catch (const std::bad_alloc&) {
    EndOutOfMemory();
  }
}

}  // namespace program
