// The program as a whole, from the command line to the exit code.
#pragma once

#include <memory>
#include <string>

#include "backends/window/window_abi.h"
#include "devices/devices.h"
#include "program/outputs.h"

namespace program {

// Installs what must be in place before anything else runs: the signal handlers and the handler
// of a failed allocation. The entry point calls it before any static constructor.
void InstallHandlers();

// What the entry point tells the run of its executable: how it reaches a window (one of Load and
// Twin), and where the files that come with it lie.
struct TExecutable {
  // A dynamically linked executable loads the window module: the window backend, or nullptr with
  // `error` saying why (left empty when no window system can be reached here). Called once the
  // outputs are checked.
  std::unique_ptr<devices::Backend> (*Load)(const backends::TWindowOptions& options,
                                            std::string& error) = nullptr;
  // A statically linked one cannot: as soon as the command line asks for a window, it hands the
  // run over to its dynamically linked twin at this place, relative to its folder
  // (HandOverWindowRun).
  const char* Twin = nullptr;
  // The companion files, which no output may replace.
  TCompanionPlaces Companions{};
};

// Parses the command line, runs what it asks for and gives the exit code.
int Main(int argc, char** argv, const TExecutable& executable);

}  // namespace program
