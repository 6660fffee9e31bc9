// The program's companion files, the window module and (for the statically linked program) its
// twin, when they are not where they belong: the window run fails with the start-up failure
// line and exit code 1, and says why in one line, with the path and the loader's own text quoted
// as every value is, whatever bytes the folder's name holds. A display name on another host
// passes the look for a window system without any connection.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "helpers/run_program.h"

namespace {

using testing_support::LineCount;
using testing_support::RunProgram;
using testing_support::TempFolder;
using testing_support::TRun;

constexpr char kFailureLine[] = "  Sorry, VGA or SVGA support only...\n";
// A folder name with a line feed and an escape sequence in it.
constexpr char kHostileName[] = "a\nb\x1b[2Jc";

TRun RunWindow(const std::string& program) {
  return RunProgram("/bin/sh", {"-c", "DISPLAY=127.0.0.2:9 exec \"$0\" --mute --no-wait", program});
}

struct TCase {
  const char* name;
  const char* program;  // copied into the hostile folder
  const char* module;   // what is put where that copy looks for its module; nullptr: nothing
  const char* reason;   // how the line about it starts
};

TEST(CompanionFiles, ThatAreMissingOrForeignAreNamedQuotedInOneLine) {
  std::vector<TCase> cases = {
      {"no module", MEASDEMO_MODULE_LOADER, nullptr, "measdemo: cannot load the window module: '"},
      {"a module of another program", MEASDEMO_MODULE_LOADER, MEASDEMO_FOREIGN_LIBRARY,
       "measdemo: the window module '"},
  };
#ifdef MEASDEMO_STATIC_BINARY
  cases.push_back(
      {"no twin", MEASDEMO_BINARY, nullptr, "measdemo: cannot start the window program '"});
#endif
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TempFolder folder;
    const std::filesystem::path place = folder.path() / kHostileName / "bin";
    std::filesystem::create_directories(place);
    const std::filesystem::path program = place / "measdemo";
    std::filesystem::copy_file(c.program, program);
    if (c.module != nullptr) {
      const std::filesystem::path module = (place / MEASDEMO_MODULE_PLACE).lexically_normal();
      std::filesystem::create_directories(module.parent_path());
      std::filesystem::copy_file(c.module, module);
    }
    const TRun run = RunWindow(program);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.out, kFailureLine);
    EXPECT_TRUE(run.err.starts_with(c.reason)) << run.err;
    EXPECT_EQ(LineCount(run.err), 2) << run.err;
    EXPECT_EQ(run.err.find('\x1b'), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("a\\nb\\x1b[2Jc"), std::string::npos) << run.err;
  }
}

}  // namespace
