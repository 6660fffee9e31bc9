// The bytes of the demonstration's outputs at one fixed clock reading, pinned by a SHA-256 digest
// per file: a rerun is promised byte for byte the same, so a change of the bytes (a PNG encoder's
// settings, the CSV's number format, the WAV header) must be a deliberate act even where the
// pixels stay the same. On a mismatch the actual digests are written beside the committed ones
// with an -ACTUAL suffix.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "helpers/run_program.h"

namespace {

using testing_support::RunProgram;
using testing_support::TempFolder;
using testing_support::TRun;

constexpr const char* kDigests = "default-run.sha256";

// The run whose outputs are pinned, as a user would type it in the folder the outputs go to.
constexpr const char* kRun =
    "measdemo --screenshot screen.png --wav tone.wav --series series.csv --report "
    "--clock 12:34:56.78 --mute --no-wait >report.txt";

std::filesystem::path GoldenFolder() {
  return std::filesystem::path(MEASDEMO_SOURCE_DIR) / "tests/program/golden";
}

// `sha256sum` lines ("DIGEST  NAME"), as a map from name to digest.
std::map<std::string, std::string> ParsedDigests(const std::string& lines) {
  std::map<std::string, std::string> digests;
  std::istringstream in(lines);
  std::string digest, name;
  while (in >> digest >> name) digests[name] = digest;
  return digests;
}

TEST(OutputDigests, TheDefaultRunsFilesHaveTheirCommittedBytes) {
  const TempFolder folder;
  const std::string command = "cd '" + folder.path().string() + "' && " + MEASDEMO_BINARY +
                              std::string(kRun).substr(std::string("measdemo").size()) +
                              " && sha256sum screen.png series.csv tone.wav report.txt";
  const TRun run = RunProgram("/bin/sh", {"-c", command});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::filesystem::path reference = GoldenFolder() / kDigests;
  const std::map<std::string, std::string> actual = ParsedDigests(run.out);
  ASSERT_EQ(actual.size(), 4u) << run.out;
  if (actual == ParsedDigests(testing_support::ReadFileBytes(reference.string()))) return;
  std::filesystem::path actual_copy = reference;
  actual_copy.replace_filename(reference.stem().string() + "-ACTUAL.sha256");
  std::ofstream(actual_copy) << run.out;
  ADD_FAILURE() << "the outputs' bytes differ from the digests in " << reference << ".\nActual:\n"
                << run.out << "The actual digests are in " << actual_copy
                << ". If the change of bytes is deliberate (the golden screen still passes, and "
                   "the new bytes are wanted), commit them in place of the old ones: mv "
                << actual_copy << ' ' << reference
                << "; they are what `sha256sum screen.png series.csv tone.wav report.txt` "
                   "prints after `"
                << kRun << "`.";
}

}  // namespace
