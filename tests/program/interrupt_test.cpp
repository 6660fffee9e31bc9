// The final key of a headless run on a terminal: keys typed before the wait do not count, a new
// key ends the run with exit code 0, Ctrl-C or a termination request with "^C" and exit code 255.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/program/run_program.h"

namespace {

using namespace std::chrono_literals;
using testing_support::TempFolder;
using testing_support::TerminalRun;

std::vector<std::string> HeadlessArgs(const TempFolder& folder) {
  return {"--screenshot", folder / "s.png", "--clock", "01:02:03.04"};
}

TEST(FinalKey, KeysTypedBeforeTheWaitAreDiscardedAndANewKeyEndsTheRun) {
  const TempFolder folder;
  TerminalRun run(MEASDEMO_BINARY, HeadlessArgs(folder), "early keys");
  ASSERT_TRUE(run.WaitUntilRawMode(10s)) << run.Output();
  std::this_thread::sleep_for(200ms);
  EXPECT_TRUE(run.Running());
  run.Type("x");
  EXPECT_EQ(run.Wait(10s), 0) << run.Output();
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"s.png"});
}

TEST(FinalKey, InterruptAtTheWaitEndsWithCaretCAndExitCode255) {
  for (const int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(strsignal(signal));
    const TempFolder folder;
    TerminalRun run(MEASDEMO_BINARY, HeadlessArgs(folder));
    ASSERT_TRUE(run.WaitUntilRawMode(10s)) << run.Output();
    run.Signal(signal);
    EXPECT_EQ(run.Wait(10s), 255);
    EXPECT_NE(run.Output().find("^C"), std::string::npos) << run.Output();
    EXPECT_TRUE(folder.Entries().empty());
  }
}

TEST(FinalKey, CtrlCTypedAtTheWaitEndsWithExitCode255) {
  const TempFolder folder;
  TerminalRun run(MEASDEMO_BINARY, HeadlessArgs(folder));
  ASSERT_TRUE(run.WaitUntilRawMode(10s)) << run.Output();
  run.Type("\x03");
  EXPECT_EQ(run.Wait(10s), 255);
}

}  // namespace
