// Every example that --help gives, typed at a terminal as it stands: run by the shell on a
// pseudo-terminal, in a folder of its own, so that a pipe takes standard output where the example
// has one while standard input and error stay the terminal. Each must do what it promises,
// quietly, and leave exactly its files.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "helpers/png_read.h"
#include "helpers/run_program.h"

namespace {

using testing_support::RunProgram;
using testing_support::TempFolder;
using testing_support::TerminalRun;

constexpr auto kLimit = std::chrono::seconds(60);

struct TExample {
  std::string command;             // as --help prints it
  std::vector<std::string> files;  // the PNG files and others it leaves, sorted
  bool waits_for_key;              // typed at a terminal, it waits for a key at the end
  std::vector<std::string> shown;  // what the terminal must show
};

std::string GoldenScreenDigest() {
  const std::string digests = testing_support::ReadFileBytes(
      std::string(MEASDEMO_SOURCE_DIR) + "/tests/program/golden/default-run.sha256");
  std::istringstream in(digests);
  std::string digest, name;
  while (in >> digest >> name) {
    if (name == "screen.png") return digest;
  }
  return "no digest of screen.png";
}

std::vector<TExample> Examples() {
  return {
      {"measdemo --screenshot screen.png --no-wait", {"screen.png"}, false, {}},
      {"measdemo --screenshot screen.png --wav tone.wav --no-wait",
       {"screen.png", "tone.wav"},
       false,
       {}},
      {"measdemo --screenshot screen.png --series series.csv --clock 12:34:56.78",
       {"screen.png", "series.csv"},
       true,
       {"measdemo: press a key to end"}},
      {"measdemo --screenshot screen.png --report --no-wait",
       {"screen.png"},
       false,
       {"Сумма диаметров\r\nE = ", "Вес\r\nE = "}},
      // The screen of the golden clock, whose digest the default run's outputs pin.
      {"measdemo --screenshot - --clock 12:34:56.78 --no-wait | sha256sum",
       {},
       false,
       {GoldenScreenDigest() + "  -\r\n"}},
      {"measdemo --explore --keys \"T I 2\" --screenshot theory.png --no-wait",
       {"theory.png"},
       false,
       {}},
  };
}

// How many of the program's own lines, "measdemo: ...", `text` holds.
std::size_t ProgramLines(const std::string& text) {
  std::size_t count = 0;
  for (std::size_t at = text.find("measdemo:"); at != std::string::npos;
       at = text.find("measdemo:", at + 1)) {
    ++count;
  }
  return count;
}

// The indented lines after "Examples:" up to the next blank line, without their indent.
std::vector<std::string> HelpExamples() {
  const testing_support::TRun help = RunProgram(MEASDEMO_BINARY, {"--help"});
  std::istringstream in(help.out);
  std::string line;
  while (std::getline(in, line) && line != "Examples:") {
  }
  std::vector<std::string> examples;
  while (std::getline(in, line) && !line.empty()) {
    examples.push_back(line.substr(line.find_first_not_of(' ')));
  }
  return examples;
}

TEST(HelpExamples, TheTableHasEveryExampleThatHelpGives) {
  std::vector<std::string> commands;
  for (const TExample& example : Examples()) commands.push_back(example.command);
  EXPECT_EQ(HelpExamples(), commands);
}

TEST(HelpExamples, EachRunsAtATerminalAsItPromises) {
  for (const TExample& example : Examples()) {
    SCOPED_TRACE(example.command);
    const TempFolder folder;
    // The example's own words, with the program's path for its name.
    const std::string command = "set -o pipefail; cd '" + folder.path().string() + "' && '" +
                                MEASDEMO_BINARY + "'" +
                                example.command.substr(std::string("measdemo").size());
    TerminalRun run("/bin/bash", {"-c", command});
    if (example.waits_for_key) {
      ASSERT_TRUE(run.WaitUntilRawMode(kLimit)) << run.Output();
      EXPECT_TRUE(run.Running()) << "ended without waiting for a key";
      run.Type(" ");
    }
    EXPECT_EQ(run.Wait(kLimit), 0) << run.Output();
    const std::string shown = run.Output();
    std::size_t expected_lines = 0;
    for (const std::string& text : example.shown) expected_lines += ProgramLines(text);
    EXPECT_EQ(ProgramLines(shown), expected_lines) << "the program said more: " << shown;
    for (const std::string& text : example.shown) {
      EXPECT_NE(shown.find(text), std::string::npos) << "missing " << text << " in " << shown;
    }
    EXPECT_EQ(folder.Entries(), example.files);
    for (const std::string& file : example.files) {
      if (file.ends_with(".png")) {
        EXPECT_TRUE(testing_support::ReadPng(folder / file).has_value()) << file;
      } else {
        EXPECT_FALSE(testing_support::ReadFileBytes(folder / file).empty()) << file;
      }
    }
  }
}

}  // namespace
