// Arithmetic faults in the program's own arithmetic end it with the runtime error line and the
// error's exit code; a Ctrl-C while it draws ends it with "^C" and exit code 255. The probes are
// the program built with such an event injected into the scenario after the first series.
#include <gtest/gtest.h>
#include <sys/personality.h>

#include <regex>
#include <string>
#include <vector>

#include "helpers/run_program.h"

namespace {

using testing_support::ReadFileBytes;
using testing_support::RunProgram;
using testing_support::TempFolder;
using testing_support::TRun;

struct TProbe {
  const char* binary;
  int code;
};

constexpr TProbe kFaultProbes[] = {
    {MEASDEMO_PROBE_200, 200}, {MEASDEMO_PROBE_205, 205}, {MEASDEMO_PROBE_207, 207}};

TEST(ArithmeticFault, EndsWithTheRuntimeErrorLineAndItsExitCode) {
  for (const TProbe& probe : kFaultProbes) {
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

// The offset names the faulting instruction within the program, wherever the system loaded it:
// with address-space randomisation every run loads it elsewhere, and the line stays the same.
TEST(ArithmeticFault, GivesTheSameLineOnEveryRun) {
  if (ReadFileBytes("/proc/sys/kernel/randomize_va_space").starts_with("0")) {
    GTEST_SKIP() << "address-space randomisation is off on this system";
  }
  // A parent started without randomisation (a debugger, setarch -R) would pass that on.
  personality(static_cast<unsigned long>(personality(0xFFFFFFFF)) &
              ~static_cast<unsigned long>(ADDR_NO_RANDOMIZE));
  for (const TProbe& probe : kFaultProbes) {
    SCOPED_TRACE(probe.code);
    const TempFolder folder;
    const std::vector<std::string> args{"--screenshot", folder / "s.png", "--no-wait"};
    const TRun first = RunProgram(probe.binary, args);
    ASSERT_EQ(first.exit_code, probe.code) << first.err;
    for (int run = 2; run <= 5; ++run) {
      EXPECT_EQ(RunProgram(probe.binary, args).out, first.out) << "run " << run;
    }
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
