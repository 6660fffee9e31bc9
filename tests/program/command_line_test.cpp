// The built program's command line: every bad input ends with one line on standard error and
// exit code 2 before anything runs, and leaves no file behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/program/run_program.h"

namespace {

using testing_support::RunProgram;
using testing_support::TempFolder;
using testing_support::TRun;

int LineCount(const std::string& text) {
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

struct TBadInput {
  const char* name;
  std::vector<std::string> args;  // "@" stands for the test's empty folder
  const char* names;              // what the error line must mention
};

std::vector<std::string> InFolder(const std::vector<std::string>& args, const TempFolder& folder) {
  std::vector<std::string> result;
  for (const std::string& arg : args) {
    result.push_back(arg.starts_with("@") ? folder.path().string() + arg.substr(1) : arg);
  }
  return result;
}

TEST(CommandLine, BadInputEndsWithOneLineAndExitCode2AndWritesNothing) {
  const std::vector<TBadInput> cases = {
      {"unknown option", {"--colour", "red", "--screenshot", "@/s.png"}, "--colour"},
      {"stray argument", {"now", "--series", "@/s.csv"}, "now"},
      {"hour out of range", {"--clock", "25:00:00.00", "--screenshot", "@/s.png"}, "--clock"},
      {"minute out of range", {"--clock", "12:60:00.00", "--screenshot", "@/s.png"}, "--clock"},
      {"clock without hundredths", {"--clock", "12:34:56", "--screenshot", "@/s.png"}, "--clock"},
      {"clock with one-digit fields", {"--clock", "1:2:3.4", "--screenshot", "@/s.png"}, "--clock"},
      {"empty clock", {"--clock", "", "--screenshot", "@/s.png"}, "--clock"},
      {"scale 0", {"--scale", "0", "--series", "@/s.csv"}, "--scale"},
      {"negative scale", {"--scale", "-2", "--series", "@/s.csv"}, "--scale"},
      {"huge scale", {"--scale", "99999999999999999999", "--series", "@/s.csv"}, "--scale"},
      {"scale not a number", {"--scale", "big", "--series", "@/s.csv"}, "--scale"},
      {"scale with a screenshot", {"--scale", "2", "--screenshot", "@/s.png"}, "--scale"},
      {"empty screenshot name", {"--screenshot", "", "--series", "@/s.csv"}, "--screenshot"},
      {"empty series name", {"--series", "", "--screenshot", "@/s.png"}, "--series"},
      {"empty wav name", {"--wav", "", "--screenshot", "@/s.png"}, "--wav"},
      {"wav without a value", {"--screenshot", "@/s.png", "--wav="}, "--wav"},
      {"missing value", {"--series", "@/s.csv", "--screenshot"}, "--screenshot"},
      {"missing folder", {"--screenshot", "@/no/such/s.png", "--series", "@/s.csv"}, "no/such"},
      {"unwritable folder", {"--wav", "/proc/s.wav", "--screenshot", "@/s.png"}, "/proc"},
      {"a folder as the file", {"--series", "@", "--screenshot", "@/s.png"}, "folder"},
      {"option repeated", {"--screenshot", "@/a.png", "--screenshot", "@/b.png"}, "--screenshot"},
      {"flag repeated", {"--no-wait", "--no-wait", "--screenshot", "@/s.png"}, "--no-wait"},
      {"a device as the file", {"--screenshot", "/dev/null", "--series", "@/s.csv"}, "regular"},
      {"one file twice", {"--screenshot", "@/s.png", "--series", "@/s.png"}, "same file"},
  };
  for (const TBadInput& bad : cases) {
    SCOPED_TRACE(bad.name);
    const TempFolder folder;
    const TRun run = RunProgram(MEASDEMO_BINARY, InFolder(bad.args, folder));
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(LineCount(run.err), 1) << run.err;
    EXPECT_NE(run.err.find(bad.names), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(folder.Entries().empty());
  }
}

TEST(CommandLine, HelpAndVersionGoToStandardOutput) {
  const TRun help = RunProgram(MEASDEMO_BINARY, {"--help"});
  EXPECT_EQ(help.exit_code, 0);
  for (const char* option : {"--screenshot", "--wav", "--mute", "--clock", "--report", "--series",
                             "--no-wait", "--scale", "--version"}) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  }
  const TRun version = RunProgram(MEASDEMO_BINARY, {"--version"});
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_EQ(version.out, "measdemo " MEASDEMO_VERSION "\n");
}

TEST(CommandLine, WithoutAnyScreenPrintsTheFailureLineAndEndsWithExitCode1) {
  const TempFolder folder;
  const TRun run = RunProgram(MEASDEMO_BINARY, {"--mute", "--series", folder / "s.csv"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out, "  Sorry, VGA or SVGA support only...\n");
  EXPECT_NE(run.err.find("--screenshot"), std::string::npos) << run.err;
  EXPECT_TRUE(folder.Entries().empty());
}

TEST(CommandLine, AReportThatCannotBeWrittenEndsWithExitCode3) {
  const TempFolder folder;
  const TRun run = RunProgram(
      "/bin/sh", {"-c", std::string(MEASDEMO_BINARY) + " --screenshot " + (folder / "s.png") +
                            " --mute --no-wait --report >/dev/full"});
  EXPECT_EQ(run.exit_code, 3);
  EXPECT_NE(run.err.find("report"), std::string::npos) << run.err;
}

}  // namespace
