// The program against a window system that misbehaves: a Wayland socket with no working
// compositor behind it. Each ends with the program's own lines and a documented exit code, never
// with a crash, a hang or a message of the window system's libraries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/program/run_program.h"
#include "tests/window/fake_window_systems.h"

namespace {

using testing_support::FakeServer;
using testing_support::RunProgram;
using testing_support::TAnswer;
using testing_support::TempFolder;
using testing_support::TRun;

constexpr const char* kFailureLine = "  Sorry, VGA or SVGA support only...";
constexpr const char* kNoWindow =
    "measdemo: no window can be shown here; --screenshot FILE.png runs without one\n";

struct TFault {
  const char* name;
  TAnswer answer;  // the stand-in compositor's
  std::vector<std::string> args;
  int exit_code;
  bool failure_line;  // on standard output; otherwise nothing is
  const char* err;
};

// The program with `args`, under env with `environment` added.
std::vector<std::string> WithEnvironment(const std::vector<std::string>& environment,
                                         const std::vector<std::string>& args) {
  std::vector<std::string> command = environment;
  command.push_back(MEASDEMO_BINARY);
  command.insert(command.end(), args.begin(), args.end());
  return command;
}

TRun NoStandIn() {
  TRun run;
  run.err = "the stand-in could not listen";
  return run;
}

TRun RunAgainstStandIn(const TFault& fault, const TempFolder& folder) {
  const FakeServer compositor(folder / "wayland-test", fault.answer);
  if (!compositor.Bound()) return NoStandIn();
  return RunProgram("/usr/bin/env", WithEnvironment({"XDG_RUNTIME_DIR=" + folder.path().string(),
                                                     "WAYLAND_DISPLAY=wayland-test"},
                                                    fault.args));
}

TEST(WindowSystemFaults, EndWithTheProgramsOwnLinesAndExitCodes) {
  const std::vector<std::string> demonstration{"--mute", "--clock", "12:34:56.78"};
  const TFault faults[] = {
      {"a Wayland socket that closes at once", TAnswer::kCloseAtOnce, demonstration, 1, true,
       kNoWindow},
      {"a Wayland socket that never answers", TAnswer::kSilence, demonstration, 1, true, kNoWindow},
      {"a Wayland socket that answers nonsense", TAnswer::kGarbage, demonstration, 1, true,
       kNoWindow},
  };
  for (const TFault& fault : faults) {
    SCOPED_TRACE(fault.name);
    const TempFolder folder;
    const TRun run = RunAgainstStandIn(fault, folder);
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.exit_code, fault.exit_code) << run.err;
    EXPECT_EQ(run.err, fault.err);
    if (fault.failure_line) {
      EXPECT_TRUE(run.out.starts_with(kFailureLine)) << run.out;
      EXPECT_EQ(testing_support::LineCount(run.out), 1) << run.out;
    } else {
      EXPECT_EQ(run.out, "");
    }
  }
}

}  // namespace
