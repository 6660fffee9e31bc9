// The statically linked program hands a window run over to its dynamically linked twin. The stop
// requests must survive the exec: one that comes during it waits, held, for the twin's handlers,
// and one caught just before it (the probe build raises Ctrl-C at that moment) is raised again
// and reaches the twin, which ends with "^C" and 255 as the program itself would. A display name
// on another host passes the program's look for a window system without any connection.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "helpers/run_program.h"

namespace {

using testing_support::ReadFileBytes;
using testing_support::RunProgram;
using testing_support::TempFolder;
using testing_support::TRun;

constexpr char kRemoteDisplay[] = "127.0.0.2:9";

// The stop requests' bits in a signal mask of /proc/PID/status: SIGHUP, SIGINT and SIGTERM.
constexpr unsigned long kStopRequestBits = 0x4003;
constexpr unsigned long kCtrlCBit = 0x2;

// `program` with `args` and the display set, started through the shell as a user would.
TRun RunWithDisplay(const std::string& program, const std::vector<std::string>& args) {
  std::vector<std::string> shell_args{
      "-c", std::string("DISPLAY=") + kRemoteDisplay + " exec \"$0\" \"$@\"", program};
  shell_args.insert(shell_args.end(), args.begin(), args.end());
  return RunProgram("/bin/sh", shell_args);
}

struct TRecord {
  std::vector<std::string> arguments;
  unsigned long blocked = 0;
  unsigned long pending = 0;  // for the thread and for the process
};

// A mask's line of /proc/PID/status, "Name:\tHEX".
bool ReadMask(const std::string& line, const char* name, unsigned long& mask) {
  if (!line.starts_with(name)) return false;
  mask |= std::stoul(line.substr(line.find('\t') + 1), nullptr, 16);
  return true;
}

TRecord ReadRecord(const std::string& path) {
  TRecord record;
  std::istringstream lines(ReadFileBytes(path));
  for (std::string line; std::getline(lines, line);) {
    if (ReadMask(line, "SigBlk:", record.blocked)) continue;
    if (ReadMask(line, "SigPnd:", record.pending) || ReadMask(line, "ShdPnd:", record.pending)) {
      continue;
    }
    record.arguments.push_back(line);
  }
  return record;
}

// The program copied into bin/ of a tree whose twin is the stand-in (twin_stand_in.cpp), which
// records what it was given.
class HandoffToStandIn : public testing::Test {
 protected:
  std::string Install(const std::string& program) {
    std::filesystem::create_directories(tree_.path() / "bin");
    std::filesystem::create_directories(tree_.path() / "lib/measdemo");
    const std::string copy = tree_ / "bin/measdemo";
    std::filesystem::copy_file(program, copy);
    std::filesystem::copy_file(MEASDEMO_TWIN_STAND_IN, twin_);
    return copy;
  }
  TempFolder tree_;
  const std::string twin_ = tree_ / "lib/measdemo/measdemo-windowed";
};

TEST_F(HandoffToStandIn, TheTwinGetsTheCommandLineAsTypedWithTheStopRequestsHeld) {
  struct TCase {
    const char* name;
    const char* program;
    unsigned long pending;  // of the stop requests
  };
  const TCase cases[] = {
      {"no request", MEASDEMO_BINARY, 0},
      {"Ctrl-C caught just before the exec", MEASDEMO_PROBE_HANDOFF, kCtrlCBit},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string program = Install(c.program);
    const std::vector<std::string> args{"--mute", "--wav", tree_ / "with space.wav", "--clock",
                                        "12:34:56.78"};
    const TRun run = RunWithDisplay(program, args);
    ASSERT_EQ(run.exit_code, 7) << run.err;
    const TRecord record = ReadRecord(twin_ + ".record");
    std::vector<std::string> expected;
    for (const std::string& arg : args) expected.push_back("[" + arg + "]");
    EXPECT_EQ(record.arguments, expected);
    EXPECT_EQ(record.blocked & kStopRequestBits, kStopRequestBits);
    EXPECT_EQ(record.pending & kStopRequestBits, c.pending);
    EXPECT_FALSE(std::filesystem::exists(tree_ / "with space.wav"));
    std::filesystem::remove_all(tree_.path() / "bin");
    std::filesystem::remove(twin_);
    std::filesystem::remove(twin_ + ".record");
  }
}

// The real twin, beside the probe in the build tree, takes the request caught before the exec as
// its own and ends as an interrupted run does, before it loads anything or writes a file.
TEST(Handoff, AStopRequestCaughtJustBeforeTheExecEndsTheTwinWithCaretC) {
  const TempFolder folder;
  const TRun run = RunWithDisplay(
      MEASDEMO_PROBE_HANDOFF, {"--mute", "--series", folder / "s.csv", "--clock", "12:34:56.78"});
  EXPECT_EQ(run.exit_code, 255) << run.err;
  EXPECT_EQ(run.out, "^C\n");
  EXPECT_EQ(run.err, "");
  EXPECT_TRUE(folder.Entries().empty());
}

}  // namespace
