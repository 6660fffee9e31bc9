// Arithmetic faults in the program's own arithmetic end it with the runtime error line and the
// error's exit code; a Ctrl-C while it draws ends it with "^C" and exit code 255. The probes are
// the program built with such an event injected into the scenario after the first series.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "tests/program/run_program.h"

namespace {

using testing_support::RunProgram;
using testing_support::TempFolder;
using testing_support::TRun;

struct TProbe {
  const char* binary;
  int code;
};

TEST(ArithmeticFault, EndsWithTheRuntimeErrorLineAndItsExitCode) {
  for (const TProbe& probe : {TProbe{MEASDEMO_PROBE_200, 200}, TProbe{MEASDEMO_PROBE_205, 205},
                              TProbe{MEASDEMO_PROBE_207, 207}}) {
    SCOPED_TRACE(probe.code);
    const TempFolder folder;
    const TRun run = RunProgram(probe.binary, {"--screenshot", folder / "s.png", "--no-wait"});
    EXPECT_EQ(run.exit_code, probe.code) << run.err;
    const std::regex line("Runtime error " + std::to_string(probe.code) +
                          " at [0-9A-F]{4}:[0-9A-F]{4}\\.\n");
    EXPECT_TRUE(std::regex_match(run.out, line)) << run.out;
    EXPECT_TRUE(folder.Entries().empty());
  }
}

TEST(InterruptWhileDrawing, EndsWithCaretCAndExitCode255AndWritesNothing) {
  const TempFolder folder;
  const TRun run = RunProgram(MEASDEMO_PROBE_255, {"--screenshot", folder / "s.png", "--no-wait"});
  EXPECT_EQ(run.exit_code, 255) << run.err;
  EXPECT_EQ(run.out, "^C\n");
  EXPECT_TRUE(folder.Entries().empty());
}

TEST(ArithmeticFault, TheProgramItselfRunsWithoutOne) {
  const TempFolder folder;
  const TRun run = RunProgram(MEASDEMO_BINARY, {"--screenshot", folder / "s.png", "--no-wait"});
  EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
}

}  // namespace
