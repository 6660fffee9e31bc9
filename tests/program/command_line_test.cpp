// The built program's command line: every bad input ends with one line on standard error and
// exit code 2 before anything runs, and leaves no file behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "helpers/run_program.h"

namespace {

using testing_support::LineCount;
using testing_support::RunProgram;
using testing_support::TempFolder;
using testing_support::TRun;

// One command line that must be refused. `names` is a fragment searched for in the error line, not
// the whole line; rows where the wording matters give a longer fragment.
struct TBadInput {
  const char* name;
  std::vector<std::string> args;  // "@" stands for the test's empty folder
  const char* names;              // what the error line must mention
};

// "@" at the start stands for the folder, "@name" anywhere for its name.
std::vector<std::string> InFolder(const std::vector<std::string>& args, const TempFolder& folder) {
  std::vector<std::string> result;
  for (std::string arg : args) {
    // "@name" is replaced before the leading "@" is looked at, and only its first occurrence.
    // "@/../@name/a.wav" thus becomes the folder's path, then "/../", the folder's own name and
    // "/a.wav": a second route to the file that "@/a.wav" names.
    if (const std::size_t at = arg.find("@name"); at != std::string::npos) {
      arg.replace(at, 5, folder.path().filename().string());
    }
    result.push_back(arg.starts_with("@") ? folder.path().string() + arg.substr(1) : arg);
  }
  return result;
}

std::timespec ModificationTime(const std::filesystem::path& path) {
  struct stat status {};
  stat(path.c_str(), &status);
  return status.st_mtim;
}

// Both fields count, as two changes within the same second differ only in the nanoseconds.
bool SameTime(const std::timespec& a, const std::timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Bounded whatever the arguments: every value in it is cut at 200 bytes.
constexpr std::size_t kLongestErrorLine = 600;

TEST(CommandLine, BadInputEndsWithOneLineAndExitCode2AndWritesNothing) {
  // Many rows pair the bad argument with a good output in the folder. A program that began to
  // write before it had checked all its arguments would leave that file behind and fail the row.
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
      {"two spellings of one new file",
       {"--screenshot", "@/a.png", "--series", "@/./a.png"},
       "--screenshot and --series name the same file"},
      {"one new file through a parent folder",
       {"--wav", "@/a.wav", "--series", "@/../" + std::string("@name") + "/a.wav", "--screenshot",
        "@/s.png"},
       "--wav and --series name the same file"},
      {"an option where a file name belongs",
       {"--screenshot", "--report", "--series", "@/s.csv"},
       "--screenshot needs a file name, and '--report' is an option; for a file of that name "
       "write '--screenshot=--report'"},
      {"escape bytes in an option where a file name belongs",
       {"--wav", "-\x1b[2J", "--screenshot", "@/s.png"},
       "'-\\x1b[2J' is an option"},
      {"a short option where a file name belongs",
       {"--wav", "-h", "--screenshot", "@/s.png"},
       "'-h' is an option"},
      {"a name too long for the file system",
       {"--screenshot", "@/s.png", "--wav", "@/" + std::string(252, 'n') + ".wav"},
       "longer than the 255 bytes"},
      {"a file where a folder belongs",
       {"--screenshot", "@/s.png", "--series", "/dev/null/s.csv"},
       "'/dev/null' is not a folder"},
      {"missing folder named as missing", {"--series", "@/no/s.csv"}, "/no' does not exist"},
      {"a newline in a path", {"--screenshot", "@/nope\nx/a.png"}, "nope\\nx"},
      {"escape bytes in a value",
       {"--clock", "\x1b[2J\r", "--screenshot", "@/s.png"},
       "'\\x1b[2J\\r'"},
      {"a 100 KB argument", {"--screenshot", "@/" + std::string(100000, 'x') + "/a.png"}, "..."},
      {"scale in hexadecimal",
       {"--scale", "0x3", "--series", "@/s.csv"},
       "--scale expects a whole number from 1 to 8, not '0x3'"},
      {"scale with a leading zero", {"--scale", "03", "--series", "@/s.csv"}, "from 1 to 8"},
      {"scale with a leading space", {"--scale", " 3", "--series", "@/s.csv"}, "from 1 to 8"},
      {"scale with a trailing space", {"--scale", "3 ", "--series", "@/s.csv"}, "from 1 to 8"},
      {"scale with a sign", {"--scale", "+3", "--series", "@/s.csv"}, "from 1 to 8"},
      {"scale as a decimal fraction", {"--scale", "3.0", "--series", "@/s.csv"}, "from 1 to 8"},
      {"scale in words",
       {"--scale", "abc", "--series", "@/s.csv"},
       "--scale expects a whole number from 1 to 8, not 'abc'"},
      {"a repeated option named",
       {"--series", "@/a.csv", "--series=@/b.csv"},
       "--series was given twice"},
      {"a flag with a value", {"--mute=yes", "--screenshot", "@/s.png"}, "--mute takes no value"},
      {"the end of options", {"--screenshot", "@/s.png", "--", "x"}, "unexpected argument '--'"},
      {"two outputs to standard output",
       {"--screenshot", "-", "--series", "-"},
       "only one output can go to standard output"},
      {"standard output and the report",
       {"--screenshot", "@/s.png", "--wav", "-", "--report"},
       "--report prints on standard output, so --wav cannot name '-'"},
      {"a rejected output after a good one",
       {"--screenshot", "@/a.png", "--wav", "@/no/x.wav"},
       "--wav: the folder"},
  };
  for (const TBadInput& bad : cases) {
    SCOPED_TRACE(bad.name);
    // A new folder for each row, so that a file left by one row cannot fail the next.
    const TempFolder folder;
    // Creating or removing an entry changes a folder's modification time. Comparing it with the
    // time before the run also catches a file that was made and deleted again, which the empty
    // listing would miss.
    const std::timespec untouched = ModificationTime(folder.path());
    const TRun run = RunProgram(MEASDEMO_BINARY, InFolder(bad.args, folder));
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(LineCount(run.err), 1) << run.err;
    EXPECT_TRUE(run.err.ends_with('\n'));
    // The row with the 100,000-character folder name would go far beyond this limit if the value
    // were repeated in full.
    EXPECT_LE(run.err.size(), kLongestErrorLine);
    // Control bytes from an argument must appear written out, the escape byte as the four
    // characters \x1b. Sent raw, a sequence such as the one in the clock row would clear the
    // user's terminal.
    EXPECT_EQ(run.err.find_first_of("\x1b\r\t"), std::string::npos) << "a raw control byte";
    EXPECT_NE(run.err.find(bad.names), std::string::npos) << run.err;
    // This holds for the rows that name '-' as well: the refusal comes before any byte of an
    // output is sent.
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(folder.Entries().empty());
    EXPECT_TRUE(SameTime(ModificationTime(folder.path()), untouched)) << "the folder was written";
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
  // MEASDEMO_VERSION must be a string literal, as the compiler joins it with its two neighbours.
  // The comparison is exact, so nothing else may be printed with the version.
  EXPECT_EQ(version.out, "measdemo " MEASDEMO_VERSION "\n");
}

TEST(CommandLine, WithoutAnyScreenPrintsTheFailureLineAndEndsWithExitCode1) {
  const TempFolder folder;
  // Without --screenshot the run needs a real screen, and the test counts on there being none. The
  // failure line goes to standard output, while the advice that mentions --screenshot goes to
  // standard error.
  const TRun run = RunProgram(MEASDEMO_BINARY, {"--mute", "--series", folder / "s.csv"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out, "  Sorry, VGA or SVGA support only...\n");
  EXPECT_NE(run.err.find("--screenshot"), std::string::npos) << run.err;
  EXPECT_TRUE(folder.Entries().empty());
}

TEST(CommandLine, AReportThatCannotBeWrittenEndsWithExitCode3) {
  const TempFolder folder;
  // /dev/full can be opened, but each write to it fails as if the disk were full. The failure
  // therefore appears only when the report is written, after the run, and ends with 3 instead of
  // the 2 of a refused command line.
  const TRun run = RunProgram(
      "/bin/sh", {"-c", std::string(MEASDEMO_BINARY) + " --screenshot " + (folder / "s.png") +
                            " --mute --no-wait --report >/dev/full"});
  EXPECT_EQ(run.exit_code, 3);
  EXPECT_NE(run.err.find("report"), std::string::npos) << run.err;
}

TEST(CommandLine, HelpFitsEightyColumnsAndReadsAsProse) {
  const TRun help = RunProgram(MEASDEMO_BINARY, {"--help"});
  ASSERT_EQ(help.exit_code, 0);
  std::vector<std::string> lines;
  std::istringstream stream(help.out);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  for (const std::string& line : lines) {
    SCOPED_TRACE(line);
    EXPECT_LE(line.size(), 80u);
    EXPECT_EQ(line.find_first_of("\t\r"), std::string::npos);
  }
  // These are plain, case-sensitive searches through the whole text, so a fragment also counts
  // inside a longer word: "POINT" in a description would fail on "INT".
  for (const char* fragment : {"Excludes", "INT", "[1 - 8]", "REQUIRED", "TEXT"}) {
    EXPECT_EQ(help.out.find(fragment), std::string::npos) << fragment;
  }
  // The line break after "2,000 Hz" belongs to the expected text, so wrapping this paragraph
  // differently fails the test.
  EXPECT_NE(help.out.find("With no options it opens a window, draws the five quantities, sounds a "
                          "2,000 Hz\ntone and waits for one key."),
            std::string::npos);
  // Every option of a run, each with its default.
  const std::regex option("^  (--[a-z-]+)( [A-Z.:a-z|]+)?$");
  int options = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // An option line is two spaces, the long name and at most one value word, with nothing after
    // it; a description on the same line would keep it from matching. --help and --version are
    // passed over because they have no default to state.
    if (!std::regex_match(lines[i], option) || lines[i].find("--help") != std::string::npos ||
        lines[i].find("--version") != std::string::npos) {
      continue;
    }
    ++options;
    std::string description;
    // The description is the block of lines below the option that are indented by six spaces or
    // more. The next option, indented by two, ends it, as does an empty line.
    for (std::size_t j = i + 1; j < lines.size() && lines[j].starts_with("      "); ++j) {
      description += lines[j];
    }
    EXPECT_NE(description.find("Default:"), std::string::npos) << lines[i];
  }
  // Without this count the loop would pass on a help text in which no line matched the pattern. It
  // leaves out --help and --version, and has to change whenever an option is added or removed.
  EXPECT_EQ(options, 11);
  // One example for each output.
  for (const char* example : {"measdemo --screenshot screen.png", "--wav tone.wav",
                              "--series series.csv", "--report", "measdemo --screenshot - "}) {
    EXPECT_NE(help.out.find(example), std::string::npos) << example;
  }
  // The exit codes, one line each.
  for (const char* code : {"0", "1", "2", "3", "4", "5", "200", "205", "207", "255"}) {
    // The space required after the code keeps "2" from being satisfied by the line for 200, and
    // the two spaces before it keep "0" from matching the end of that number.
    const std::regex line(std::string("^  ") + code + " +[a-zA-Z].*$");
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&line](const std::string& l) {
      return std::regex_match(l, line);
    })) << code;
  }
}

TEST(CommandLine, HelpOrVersionThatCannotBeWrittenEndsWithExitCode3) {
  for (const char* option : {"--help", "-h", "--version"}) {
    SCOPED_TRACE(option);
    // The shell opens /dev/full before the program starts, so standard output is a valid
    // descriptor here. A check for a closed one would not notice anything; only the result of the
    // write tells.
    const TRun run =
        RunProgram("/bin/sh", {"-c", std::string(MEASDEMO_BINARY) + " " + option + " >/dev/full"});
    EXPECT_EQ(run.exit_code, 3);
    EXPECT_EQ(LineCount(run.err), 1) << run.err;
    EXPECT_NE(run.err.find("cannot write to standard output"), std::string::npos) << run.err;
  }
}

// The program copied into a folder and started from there.
class OwnExecutable : public ::testing::Test {
 protected:
  void SetUp() override {
    // Working on a copy means that a program that did overwrite itself would spoil only this file
    // and not the binary that the other tests start. The copy's bytes are kept for comparison
    // after each run.
    std::filesystem::copy_file(MEASDEMO_BINARY, folder_ / "m");
    original_ = testing_support::ReadFileBytes(folder_ / "m");
  }
  TempFolder folder_;
  std::string original_;
};

TEST_F(OwnExecutable, IsRefusedAsAnOutputUnderEveryName) {
  // The three names lead to one file in different ways. Resolving the path is enough to see
  // through the symbolic link, but a hard link is an equal second name, recognised only by
  // comparing the files' identity (device and inode).
  std::filesystem::create_symlink(folder_ / "m", folder_ / "link");
  std::filesystem::create_hard_link(folder_ / "m", folder_ / "hard");
  for (const char* name : {"m", "link", "hard"}) {
    for (const char* option : {"--screenshot", "--wav", "--series"}) {
      SCOPED_TRACE(std::string(option) + " " + name);
      std::vector<std::string> args{option, folder_ / name, "--no-wait"};
      // A run without a screenshot would need a screen, so the --wav and --series cases ask for
      // one as well. Sending it to standard output leaves the name under test as the only file
      // involved.
      if (std::string(option) != "--screenshot") args.insert(args.end(), {"--screenshot", "-"});
      const TRun run = RunProgram(folder_ / "m", args);
      EXPECT_EQ(run.exit_code, 2);
      EXPECT_EQ(LineCount(run.err), 1) << run.err;
      EXPECT_NE(run.err.find("is this program itself"), std::string::npos) << run.err;
      // EXPECT_TRUE on the comparison, since EXPECT_EQ would print both copies of the binary on a
      // failure.
      EXPECT_TRUE(testing_support::ReadFileBytes(folder_ / "m") == original_);
    }
  }
}

// The current folder's absolute path is longer than PATH_MAX: nothing may depend on it.
TEST(CommandLine, AFolderDeeperThanAnyPathLimitTakesItsFiles) {
  const TempFolder folder;
  // The nested folders are made and entered through descriptors. mkdirat and openat take a name
  // relative to an open folder, so no single call gets a long path even as the full one grows
  // beyond the limit.
  int at = open(folder.path().c_str(), O_DIRECTORY | O_RDONLY);
  std::size_t depth = folder.path().string().size();
  // Each level adds 201 bytes, the slash included, so 22 levels give 4,422 bytes and pass 4096
  // whatever the length of the temporary folder's path. The names use the letters a to v.
  for (int level = 0; level < 22; ++level) {
    const std::string name(200, static_cast<char>('a' + level));
    ASSERT_EQ(mkdirat(at, name.c_str(), 0755), 0);
    // The new folder has to be opened before its parent is closed, because the open goes through
    // the parent's descriptor.
    const int next = openat(at, name.c_str(), O_DIRECTORY | O_RDONLY);
    close(at);
    at = next;
    depth += 1 + name.size();
  }
  ASSERT_GT(depth, 4096u);
  // The program starts in this process's current folder.
  const int saved = open(".", O_DIRECTORY | O_RDONLY);
  ASSERT_EQ(fchdir(at), 0);
  const TRun run = RunProgram(MEASDEMO_BINARY, {"--screenshot", "./a.png", "--wav", "./b.wav"});
  // Goes back before the results are checked, so that a failed check does not leave the later
  // tests in the deep folder.
  ASSERT_EQ(fchdir(saved), 0);
  close(saved);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err, "");
  // Looks the files up through the descriptor, since an absolute path to them would be too long
  // for the system call.
  EXPECT_EQ(faccessat(at, "a.png", F_OK, 0), 0);
  EXPECT_EQ(faccessat(at, "b.wav", F_OK, 0), 0);
  close(at);
  // Too deep for the folder's own clean-up, which goes by path.
  RunProgram("/bin/rm", {"-rf", folder / std::string(200, 'a')});
}

// Another user's file in a sticky folder (such as /tmp) cannot be replaced by this user: the
// rename at the end would fail, so the run is refused before it starts.
TEST(CommandLine, AFileThatAStickyFolderKeepsForAnotherUserIsRefusedBeforeTheRun) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  const TempFolder folder;
  // The program will run as another user, who needs search permission on this outer folder to
  // reach the sticky one inside it.
  std::filesystem::permissions(folder.path(), std::filesystem::perms(0755));
  const std::filesystem::path sticky = folder.path() / "s";
  std::filesystem::create_directory(sticky);
  // 01777 lets everyone create files in the folder, while the sticky bit keeps users from renaming
  // or deleting each other's.
  std::filesystem::permissions(sticky, std::filesystem::perms(01777));
  // Written while still root, so the file belongs to root and not to user 65534, who runs the
  // program. The temporary stream closes at the end of the statement, so the byte is in the file
  // before the run begins.
  std::ofstream((sticky / "b.wav").string()) << "x";
  const TRun run = RunProgram(
      "/usr/bin/setpriv",
      {"--reuid=65534", "--regid=65534", "--clear-groups", MEASDEMO_BINARY, "--screenshot",
       (sticky / "new.png").string(), "--wav", (sticky / "b.wav").string(), "--no-wait"});
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_EQ(LineCount(run.err), 1) << run.err;
  EXPECT_NE(run.err.find("--wav: '" + (sticky / "b.wav").string() + "' belongs to another user"),
            std::string::npos)
      << run.err;
  // This user could have created new.png in the sticky folder, so its absence shows that the
  // refusal of the other output came before any writing.
  EXPECT_FALSE(std::filesystem::exists(sticky / "new.png"));
  EXPECT_EQ(testing_support::ReadFileBytes(sticky / "b.wav"), "x");
}

TEST(CommandLine, AReportToAClosedStandardOutputIsRefusedBeforeTheRun) {
  const TempFolder folder;
  const TRun run = RunProgram("/bin/sh", {"-c", std::string(MEASDEMO_BINARY) + " --screenshot " +
                                                    (folder / "s.png") + " --report >&-"});
  // A closed descriptor can be noticed before the run, unlike /dev/full, which fails only on
  // writing; hence 2 here and 3 there. The screenshot, a good output by itself, must not be
  // written either.
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_EQ(run.err, "measdemo: --report: standard output is closed\n");
  EXPECT_TRUE(folder.Entries().empty());
}

}  // namespace
