// Where the file system has no unnamed temporary files, every output is written under a hidden
// temporary name in its folder and renamed into place: the files come out byte for byte as
// elsewhere, an existing one is replaced, and a run that ends early (an interrupt, an arithmetic
// fault, a failed write) leaves no temporary name behind and the existing file as it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "helpers/run_program.h"

namespace {

using testing_support::AllOutputsArgs;
using testing_support::BackgroundRun;
using testing_support::kOutputFiles;
using testing_support::ReadFileBytes;
using testing_support::RunProgram;
using testing_support::TempFolder;
using testing_support::TRun;

// The errors with which opening an unnamed file fails where there are none.
constexpr const char* kErrors[] = {"EOPNOTSUPP", "EISDIR", "EINVAL"};

// How a run ends: the program, where standard output goes, and the exit code.
struct TEnding {
  const char* what;
  const char* program;
  bool full_disk;  // standard output to /dev/full, so that the report cannot be written
  int exit_code;
};

constexpr TEnding kEndings[] = {
    {"complete", MEASDEMO_BINARY, false, 0},
    {"interrupted while drawing", MEASDEMO_PROBE_255, false, 255},
    {"an arithmetic fault", MEASDEMO_PROBE_207, false, 207},
    {"the report cannot be written", MEASDEMO_BINARY, true, 3},
};

// The series file exists before the run, to be replaced.
constexpr const char* kExisting = "s.csv";
constexpr const char* kOldContent = "old\n";

TEST(NamedTemporaryFiles, OutputsComeOutTheSameAndNothingIsLeftBehind) {
  const TempFolder reference;
  const TRun normal = RunProgram(MEASDEMO_BINARY, AllOutputsArgs(reference));
  ASSERT_EQ(normal.exit_code, 0) << normal.err;
  for (const char* error : kErrors) {
    for (const TEnding& ending : kEndings) {
      SCOPED_TRACE(std::string(error) + ", " + ending.what);
      const TempFolder folder, scratch;
      std::ofstream(folder / kExisting) << kOldContent;
      std::vector<std::string> args{error, ending.program};
      for (const std::string& arg : AllOutputsArgs(folder)) args.push_back(arg);
      std::optional<int> full_disk;
      if (ending.full_disk) full_disk = open("/dev/full", O_WRONLY | O_CLOEXEC);
      BackgroundRun background(MEASDEMO_WITHOUT_UNNAMED_FILES, args, scratch.path(),
                               {.standard_output = full_disk});
      if (full_disk) close(*full_disk);
      const TRun run = background.Finish();
      ASSERT_NE(run.exit_code, 125) << run.err;
      EXPECT_EQ(run.exit_code, ending.exit_code) << run.err;
      if (ending.exit_code == 0) {
        EXPECT_EQ(folder.Entries(), kOutputFiles);
        for (const std::string& file : kOutputFiles) {
          EXPECT_TRUE(ReadFileBytes(folder / file) == ReadFileBytes(reference / file)) << file;
        }
        EXPECT_EQ(run.out, normal.out);
      } else {
        EXPECT_EQ(folder.Entries(), std::vector<std::string>{kExisting});
        EXPECT_EQ(ReadFileBytes(folder / kExisting), kOldContent);
      }
    }
  }
}

}  // namespace
