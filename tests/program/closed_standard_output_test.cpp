// Every output that can go to standard output, asked for with standard output closed: the run
// says so in one line and ends with the usage error's exit code, and leaves no file of its other
// outputs. Without the check the text would go to the /dev/null that stands in for the closed
// descriptor and be lost without a word.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "helpers/run_program.h"

namespace {

using testing_support::LineCount;
using testing_support::RunProgram;
using testing_support::TempFolder;
using testing_support::TRun;

struct TRow {
  std::vector<std::string> args;  // besides --clock, --mute, --no-wait and a screenshot file
  bool screenshot_file;           // whether the run also names a screenshot file
  const char* line;               // the one line on standard error
};

const std::vector<TRow>& Rows() {
  static const std::vector<TRow> rows{
      {{"--screenshot", "-"}, false, "measdemo: --screenshot: standard output is closed"},
      {{"--wav", "-"}, true, "measdemo: --wav: standard output is closed"},
      {{"--series", "-"}, true, "measdemo: --series: standard output is closed"},
      {{"--report"}, true, "measdemo: --report: standard output is closed"},
      {{"--explore", "--report"}, true, "measdemo: --report: standard output is closed"},
      {{"--explore", "--screenshot", "-"},
       false,
       "measdemo: --screenshot: standard output is closed"},
      {{"--help"}, false, "measdemo: --help: standard output is closed"},
      {{"--version"}, false, "measdemo: --version: standard output is closed"},
  };
  return rows;
}

// The words as one line for the shell, each quoted.
std::string ShellLine(const std::vector<std::string>& words) {
  std::string line = "exec";
  for (const std::string& word : words) line.append(" '").append(word).append("'");
  return line;
}

TEST(ClosedStandardOutput, EveryOutputThatGoesThereIsRefusedInOneLine) {
  for (const TRow& row : Rows()) {
    const TempFolder folder;
    std::vector<std::string> words{MEASDEMO_BINARY};
    words.insert(words.end(), row.args.begin(), row.args.end());
    if (row.screenshot_file) words.insert(words.end(), {"--screenshot", folder / "s.png"});
    if (row.args.front() != "--help" && row.args.front() != "--version") {
      words.insert(words.end(), {"--clock", "12:34:56.78", "--mute", "--no-wait"});
    }
    const std::string line = ShellLine(words) + " >&-";
    SCOPED_TRACE(line);
    const TRun run = RunProgram("/bin/sh", {"-c", line});
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(run.err, std::string(row.line) + "\n");
    EXPECT_EQ(LineCount(run.err), 1);
    EXPECT_TRUE(folder.Entries().empty());
  }
}

}  // namespace
