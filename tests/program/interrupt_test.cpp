// The final key of a headless run on a terminal: the run says that it waits, keys typed before
// the wait do not count, a new key ends the run with exit code 0, Ctrl-C, a termination request
// or a hang-up with "^C" and exit code 255.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <string>
#include <thread>

#include "helpers/run_program.h"

namespace {

using namespace std::chrono_literals;
using testing_support::TempFolder;
using testing_support::TerminalRun;

// Without --no-wait, a run on a terminal with these arguments stops for the final key, which the
// tests below rely on. The picture goes into the caller's folder, so that folder must outlive the
// run.
std::vector<std::string> HeadlessArgs(const TempFolder& folder) {
  return {"--screenshot", folder / "s.png", "--clock", "01:02:03.04"};
}

TEST(FinalKey, KeysTypedBeforeTheWaitAreDiscardedAndANewKeyEndsTheRun) {
  const TempFolder folder;
  TerminalRun run(MEASDEMO_BINARY, HeadlessArgs(folder), "early keys");
  ASSERT_TRUE(run.WaitUntilRawMode(10s)) << run.Output();
  // Had one of the early keys been taken for the final key, the run would end during this pause
  // and the check after it would find it gone.
  std::this_thread::sleep_for(200ms);
  EXPECT_TRUE(run.Running());
  run.Type("x");
  EXPECT_EQ(run.Wait(10s), 0) << run.Output();
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"s.png"});
}

TEST(FinalKey, InterruptAtTheWaitEndsWithCaretCAndExitCode255) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    const TempFolder folder;
    TerminalRun run(MEASDEMO_BINARY, HeadlessArgs(folder));
    // Raw mode marks the start of the wait; a signal sent sooner would test an interrupt at some
    // other point of the run.
    ASSERT_TRUE(run.WaitUntilRawMode(10s)) << run.Output();
    run.Signal(signal);
    EXPECT_EQ(run.Wait(10s), 255);
    EXPECT_NE(run.Output().find("^C"), std::string::npos) << run.Output();
    // Although the run had got as far as its wait, s.png must not be left in the folder.
    EXPECT_TRUE(folder.Entries().empty());
  }
}

TEST(FinalKey, ARunThatWaitsInATerminalSaysSoAndOnlyThen) {
  constexpr const char* kPrompt = "measdemo: press a key to end";
  const TempFolder folder;
  {
    SCOPED_TRACE("waiting in a terminal");
    TerminalRun run(MEASDEMO_BINARY, HeadlessArgs(folder));
    ASSERT_TRUE(run.WaitUntilRawMode(10s)) << run.Output();
    EXPECT_NE(run.Output().find(kPrompt), std::string::npos) << run.Output();
    run.Type("x");
    EXPECT_EQ(run.Wait(10s), 0);
  }
  {
    SCOPED_TRACE("--no-wait in a terminal");
    // The folder still holds s.png from the block above, so this run meets an existing file under
    // its output's name.
    std::vector<std::string> args = HeadlessArgs(folder);
    args.push_back("--no-wait");
    TerminalRun run(MEASDEMO_BINARY, args);
    EXPECT_EQ(run.Wait(10s), 0);
    EXPECT_EQ(run.Output(), "");
  }
  {
    SCOPED_TRACE("standard input not a terminal");
    const testing_support::TRun run =
        testing_support::RunProgram(MEASDEMO_BINARY, HeadlessArgs(folder));
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.err, "");
  }
}

TEST(FinalKey, CtrlCTypedAtTheWaitEndsWithExitCode255) {
  const TempFolder folder;
  TerminalRun run(MEASDEMO_BINARY, HeadlessArgs(folder));
  ASSERT_TRUE(run.WaitUntilRawMode(10s)) << run.Output();
  // Byte 3 is what a terminal sends for Ctrl-C. It goes in as a typed key here, not through
  // run.Signal as above.
  run.Type("\x03");
  EXPECT_EQ(run.Wait(10s), 255);
}

}  // namespace
