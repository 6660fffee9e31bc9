// The whole run: start-up, the demonstration, the closing tone and the final key, with the
// backend that the command line chooses: a window, or files only.
#include "program/run.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "backends/headless/headless.h"
#include "backends/window/window_loader.h"
#include "graph/graph.h"
#include "platform/image.h"
#include "platform/output_file.h"
#include "platform/ports.h"
#include "platform/temporary_names.h"
#include "program/clock_reading.h"
#include "program/exit_code.h"
#include "program/explore_options.h"
#include "program/faults.h"
#include "program/guarded_backend.h"
#include "program/interrupt.h"
#include "program/options.h"
#include "program/outputs.h"
#include "program/scenario.h"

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
  EndAtOnce(STDERR_FILENO, "measdemo: the connection to the display was lost\n",
            TExitCode::kDisplayLost);
}

std::unique_ptr<devices::Backend> ChooseBackend(const TOptions& options) {
  if (options.Headless()) {
    bios::SetSleeper(NoSleep);
    return std::make_unique<backends::HeadlessBackend>(InterruptRequest());
  }
  std::string error;
  std::unique_ptr<devices::Backend> window =
      backends::LoadWindowBackend({.Scale = options.Scale,
                                   .Mute = options.Mute,
                                   .InterruptRequest = &InterruptRequest(),
                                   .Warn = Warn,
                                   .DisplayLost = EndDisplayLost},
                                  error);
  // No window system at all is told by the failure line and the one line after it.
  if (!window && !error.empty()) Complain(error);
  return window;
}

// The demonstration with the program's arithmetic trapping.
std::optional<TInstruments> DemonstrateTrapped(devices::Backend* backend, bool english) {
  const TrapScope traps(TTraps::kOn);
  return Demonstrate(backend, english);
}

TExitCode Run(const TOptions& options, const Outputs& outputs) {
  InstallFaultHandler();
  if (options.Clock) FixClock(*options.Clock);
  platform::WavRecorder recording;
  std::unique_ptr<devices::Backend> chosen = ChooseBackend(options);
  std::optional<GuardedBackend> backend;
  if (chosen) backend.emplace(std::move(chosen), options.Wav.empty() ? nullptr : &recording);
  graph::SetDisplay(backend ? &backend->display() : nullptr);
  platform::SetAudioSink(backend ? backend->audio() : nullptr);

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
  if (const std::string error = outputs.Write({*parts, recording, report}); !error.empty()) {
    Complain(error);
    return TExitCode::kOutputFailed;
  }
  return TExitCode::kOk;
}

// The end of a complete headless run, all of whose files are in place: standard output and error
// are flushed, and the process ends without the C++ runtime's static destructors (its streams and
// locales), which cost a sizeable share of so short a run; the system reclaims the rest.
// Sanitizer builds end normally, so that the leak check still runs.
void EndCompleteHeadlessRun() {
#ifndef __SANITIZE_ADDRESS__
  platform::DiscardTemporaryFiles();
  std::fflush(nullptr);
  std::_Exit(ToInt(TExitCode::kOk));
#endif
}

// Everything is checked, and every output file's temporary file made, before anything runs.
TExitCode ParseAndRun(int argc, char** argv, bool standard_output_closed) {
  const auto parsed = ParseCommandLine(argc, argv, std::cout, std::cerr);
  if (const auto* code = std::get_if<TExitCode>(&parsed)) return *code;
  const auto& options = std::get<TOptions>(parsed);
  Outputs outputs;
  if (const std::string problem = outputs.Prepare(options, standard_output_closed);
      !problem.empty()) {
    Complain(problem);
    return TExitCode::kUsage;
  }
  EndIfInterrupted();
  const TExitCode code = Run(options, outputs);
  if (code == TExitCode::kOk && options.Headless()) EndCompleteHeadlessRun();
  return code;
}

// One line without allocating: the allocation just failed.
void ReportOutOfMemory() {
  constexpr std::string_view kLine = "measdemo: out of memory\n";
  const ssize_t written = write(STDERR_FILENO, kLine.data(), kLine.size());
  static_cast<void>(written);
}

// When memory is so short that not even the exception can be made (its emergency reserve is
// taken at start-up, and may be missing), or where it could not pass (a destructor, a noexcept
// function), a failed allocation ends the program here instead of in std::terminate.
[[noreturn]] void EndOutOfMemory() {
  platform::DiscardTemporaryFiles();
  ReportOutOfMemory();
  std::_Exit(ToInt(TExitCode::kOutOfMemory));
}

}  // namespace

void InstallHandlers() {
  InstallInterruptHandlers();
  std::set_new_handler(EndOutOfMemory);
}

int Main(int argc, char** argv) {
  const bool standard_output_closed = OccupyClosedStandardStreams();
  try {
    return ToInt(ParseAndRun(argc, argv, standard_output_closed));
  } catch (const std::bad_alloc&) {
    ReportOutOfMemory();
    return ToInt(TExitCode::kOutOfMemory);
  }
}

}  // namespace program
