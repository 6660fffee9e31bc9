// Outputs that must not be written, and outputs written by runs that overlap: the program's own
// files are refused under every name, with or without /proc; a target that no rename can
// replace is refused before the run; a replaced file keeps its mode and owner; a temporary file
// that a killed run left is removed by a later one; runs writing the same files at once leave
// one run's set. The checks that need root (a mount namespace, file attributes, other users)
// skip without it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "helpers/run_program.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using testing_support::LineCount;
using testing_support::ReadFileBytes;
using testing_support::RunProgram;
using testing_support::TempFolder;
using testing_support::TRun;

constexpr const char* kClock = "12:34:56.78";

bool IsRoot() {
  return geteuid() == 0;
}

// `program` with `args` in a mount namespace of its own, after the shell commands `setup`, which
// see `setup_args` as $1, $2...
TRun RunInMountNamespace(const std::string& setup, const std::vector<std::string>& setup_args,
                         const std::string& program, const std::vector<std::string>& args) {
  std::vector<std::string> command{"--mount", "/bin/sh", "-c",
                                   "program=$0; " + setup + " && shift " +
                                       std::to_string(setup_args.size()) +
                                       " && exec \"$program\" \"$@\"",
                                   program};
  command.insert(command.end(), setup_args.begin(), setup_args.end());
  command.insert(command.end(), args.begin(), args.end());
  return RunProgram("/usr/bin/unshare", command);
}

std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

constexpr const char* kCoverProc = "mount -t tmpfs none /proc";

// A copy of the built program with its companion files, laid out as built, so that a test may
// overwrite any of them without harm; with links to them, and an empty folder for outputs.
class ProgramTree {
 public:
  ProgramTree() {
    fs::create_directories(root_.path() / "bin");
    fs::create_directories(root_.path() / "links");
    fs::create_directories(root_.path() / "out");
    fs::copy_file(MEASDEMO_BINARY, Path("bin/measdemo"));
    Link("program", "bin/measdemo");
#ifdef MEASDEMO_WINDOW_MODULE_FILE
    module_ = CopyBeside(MEASDEMO_WINDOW_MODULE_FILE);
    Link("module", *module_);
#endif
#ifdef MEASDEMO_WINDOW_PROGRAM_FILE
    twin_ = CopyBeside(MEASDEMO_WINDOW_PROGRAM_FILE);
    Link("twin", *twin_);
#endif
  }
  std::string Path(const std::string& relative) const {
    return (root_.path() / relative).string();
  }
  const std::optional<std::string>& module() const {
    return module_;
  }
  const std::optional<std::string>& twin() const {
    return twin_;
  }

 private:
  // A built file at the same place relative to bin/ as in the build tree.
  std::string CopyBeside(const fs::path& built) {
    const fs::path relative =
        fs::relative(built, fs::path(MEASDEMO_BINARY).parent_path()).lexically_normal();
    const fs::path copy = root_.path() / "bin" / relative;
    fs::create_directories(copy.parent_path());
    fs::copy_file(built, copy);
    return fs::relative(copy.lexically_normal(), root_.path()).string();
  }
  // links/NAME-soft and links/NAME-hard lead to `relative`.
  void Link(const std::string& name, const std::string& relative) {
    fs::create_symlink(Path(relative), Path("links/" + name + "-soft"));
    fs::create_hard_link(Path(relative), Path("links/" + name + "-hard"));
  }

  TempFolder root_;
  std::optional<std::string> module_;
  std::optional<std::string> twin_;
};

// An attribute of chattr set on a path for the test's lifetime; Set() says whether it took.
class Attribute {
 public:
  Attribute(std::string path, std::string letter)
      : path_(std::move(path)), letter_(std::move(letter)) {}
  ~Attribute() { RunProgram("/usr/bin/chattr", {"-" + letter_, path_}); }
  Attribute(const Attribute&) = delete;
  Attribute& operator=(const Attribute&) = delete;
  bool Set() const { return RunProgram("/usr/bin/chattr", {"+" + letter_, path_}).exit_code == 0; }

 private:
  std::string path_;
  std::string letter_;
};

enum class TRunner { kProgram, kTwin };

struct TRefusal {
  const char* name;
  TRunner runner;
  const char* namespace_setup;  // run in a mount namespace after this, with the tree's root as $1
  const char* attribute;        // chattr's letter, set on `attributed` before the run
  const char* attributed;
  const char* option;
  const char* target;  // relative to the tree; "@module", "@twin": those files
  const char* names;   // what the one line must say
};

std::string Resolve(const ProgramTree& tree, const std::string& target) {
  if (target == "@module") return *tree.module();
  if (target == "@twin") return *tree.twin();
  return target;
}

// Why the row cannot run here; empty if it can.
std::string Unavailable(const TRefusal& row, const ProgramTree& tree) {
  const bool root = row.namespace_setup[0] != '\0' || row.attribute[0] != '\0';
  if (root && !IsRoot()) return "needs root";
#ifdef MEASDEMO_SANITIZE
  if (std::string(row.namespace_setup) == kCoverProc) {
    return "the sanitizers read their options and the process's memory map from /proc";
  }
#endif
  const std::string target = row.target;
  if (target.find("module") != std::string::npos && !tree.module()) {
    return "built without the window module";
  }
  const bool twin = row.runner == TRunner::kTwin || target.find("twin") != std::string::npos;
  if (twin && !tree.twin()) return "built without the window program";
  return {};
}

void CheckRefused(const TRefusal& row) {
  const ProgramTree tree;
  if (const std::string why = Unavailable(row, tree); !why.empty()) {
    std::printf("skipped: %s (%s)\n", row.name, why.c_str());
    return;
  }
  std::ofstream(tree.Path("out/target.csv")) << "old";
  std::ofstream(tree.Path("out/source")) << "mounted";
  fs::create_directory(tree.Path("out/sealed"));
  std::ofstream(tree.Path("out/sealed/target.csv")) << "old";
  const std::string target = tree.Path(Resolve(tree, row.target));
  const std::string before = ReadFileBytes(target);
  const std::vector<std::string> entries = Entries(tree.Path("out"));
  std::optional<Attribute> attribute;
  if (row.attribute[0] != '\0') {
    attribute.emplace(tree.Path(row.attributed), row.attribute);
    if (!attribute->Set()) {
      std::printf("skipped: %s (this file system has no chattr +%s)\n", row.name, row.attribute);
      return;
    }
  }
  const std::string program =
      tree.Path(row.runner == TRunner::kTwin ? *tree.twin() : std::string("bin/measdemo"));
  const bool screenshot = std::string(row.option) == "--screenshot";
  const std::vector<std::string> args{row.option,
                                      target,
                                      screenshot ? "--series" : "--screenshot",
                                      tree.Path(screenshot ? "out/new.csv" : "out/new.png"),
                                      "--clock",
                                      kClock,
                                      "--mute",
                                      "--no-wait"};
  const TRun run = row.namespace_setup[0] != '\0'
                       ? RunInMountNamespace(row.namespace_setup, {tree.Path("")}, program, args)
                       : RunProgram(program, args);
  EXPECT_EQ(run.exit_code, 2) << run.err;
  EXPECT_EQ(LineCount(run.err), 1) << run.err;
  EXPECT_NE(run.err.find(row.names), std::string::npos) << run.err;
  EXPECT_TRUE(ReadFileBytes(target) == before) << "the target was written";
  EXPECT_EQ(Entries(tree.Path("out")), entries);
}

TEST(Outputs, ThatCannotOrMustNotBeReplacedAreRefusedBeforeTheRun) {
  const TRefusal rows[] = {
      {"the program, /proc not mounted", TRunner::kProgram, kCoverProc, "", "", "--screenshot",
       "bin/measdemo", "is this program itself"},
      {"the program by a hard link, /proc not mounted", TRunner::kProgram, kCoverProc, "", "",
       "--series", "links/program-hard", "is this program itself"},
      {"the window program", TRunner::kProgram, "", "", "", "--series", "@twin",
       "is one of this program's own files"},
      {"the window program by a link", TRunner::kProgram, "", "", "", "--screenshot",
       "links/twin-soft", "is one of this program's own files"},
      {"the window module", TRunner::kProgram, "", "", "", "--wav", "@module",
       "is one of this program's own files"},
      {"the window module by a hard link, /proc not mounted", TRunner::kProgram, kCoverProc, "", "",
       "--series", "links/module-hard", "is one of this program's own files"},
      {"the headless program, from the window program", TRunner::kTwin, "", "", "", "--series",
       "bin/measdemo", "is one of this program's own files"},
      {"the window module, from the window program", TRunner::kTwin, "", "", "", "--series",
       "links/module-soft", "is one of this program's own files"},
      {"a mount point", TRunner::kProgram, "mount --bind \"$1/out/source\" \"$1/out/target.csv\"",
       "", "", "--series", "out/target.csv", "is a mount point"},
      {"an immutable file", TRunner::kProgram, "", "i", "out/target.csv", "--series",
       "out/target.csv", "immutable"},
      {"an append-only file", TRunner::kProgram, "", "a", "out/target.csv", "--series",
       "out/target.csv", "append-only"},
      {"a file in an append-only folder", TRunner::kProgram, "", "a", "out/sealed", "--series",
       "out/sealed/target.csv", "append-only"},
  };
  for (const TRefusal& row : rows) {
    SCOPED_TRACE(row.name);
    CheckRefused(row);
  }
}

// The program started from a descriptor (fexecve) where /proc is not mounted: nothing tells
// which file it is. Gives the exit code and standard error of the run with `args`.
std::pair<int, std::string> RunFromDescriptorWithoutProc(const std::vector<std::string>& args) {
  std::vector<std::string> texts{"measdemo"};
  texts.insert(texts.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);
  const int program = open(MEASDEMO_BINARY, O_RDONLY | O_CLOEXEC);
  std::array<int, 2> err{};
  if (program < 0 || pipe(err.data()) != 0) return {-1, "cannot start"};
  const pid_t child = fork();
  if (child == 0) {
    const bool ready = unshare(CLONE_NEWNS) == 0 &&
                       mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                       mount("none", "/proc", "tmpfs", 0, nullptr) == 0;
    dup2(err[1], STDERR_FILENO);
    if (ready) fexecve(program, argv.data(), environ);
    _exit(126);
  }
  close(err[1]);
  close(program);
  std::string text;
  std::array<char, 512> buffer{};
  for (ssize_t got; (got = read(err[0], buffer.data(), buffer.size())) > 0;) {
    text.append(buffer.data(), static_cast<std::size_t>(got));
  }
  close(err[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text};
}

TEST(ProgramOfUnknownIdentity, WritesNewFilesButReplacesNone) {
  if (!IsRoot()) GTEST_SKIP() << "needs root for a mount namespace";
#ifdef MEASDEMO_SANITIZE
  GTEST_SKIP() << "the sanitizers read their options and the process's memory map from /proc";
#endif
  const TempFolder folder;
  std::ofstream(folder / "old.csv") << "old";
  const auto [refused, refusal] = RunFromDescriptorWithoutProc(
      {"--screenshot", folder / "new.png", "--series", folder / "old.csv", "--no-wait"});
  EXPECT_EQ(refused, 2) << refusal;
  EXPECT_NE(refusal.find("--series: cannot tell whether '" + (folder / "old.csv") +
                         "' is this program itself"),
            std::string::npos)
      << refusal;
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"old.csv"});
  const auto [written, error] =
      RunFromDescriptorWithoutProc({"--screenshot", folder / "new.png", "--no-wait"});
  EXPECT_EQ(written, 0) << error;
  EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"new.png", "old.csv"}));
}

struct TOwnership {
  mode_t mode;
  uid_t owner;
  gid_t group;
  bool operator==(const TOwnership&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TOwnership& o) {
  return out << std::oct << o.mode << std::dec << " " << o.owner << ":" << o.group;
}

TOwnership OwnershipOf(const std::string& path) {
  struct stat status {};
  stat(path.c_str(), &status);
  return {status.st_mode & 07777, status.st_uid, status.st_gid};
}

constexpr uid_t kNobody = 65534;

// A file replaced by a run keeps its permissions, and its owner and group where the user may give
// them: root may, another user may not give a file away.
TEST(ReplacedFiles, KeepTheirModeAndWhereTheUserMaySetThemTheirOwnerAndGroup) {
  struct TCase {
    const char* name;
    TOwnership before;
    bool as_nobody;  // the run is nobody's, in a folder anyone may write to
    TOwnership after;
  };
  const uid_t user = geteuid();
  const gid_t group = getegid();
  const TCase cases[] = {
      {"a private file", {0600, user, group}, false, {0600, user, group}},
      {"a file its group may read", {0640, user, group}, false, {0640, user, group}},
      {"an executable", {0755, user, group}, false, {0755, user, group}},
      {"a file anyone may write", {0666, user, group}, false, {0666, user, group}},
      {"set-user-ID dropped", {04755, user, group}, false, {0755, user, group}},
      {"another user's file, replaced by root",
       {0604, kNobody, kNobody},
       false,
       {0604, kNobody, kNobody}},
      {"root's file, replaced by nobody", {0644, 0, 0}, true, {0644, kNobody, kNobody}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const bool needs_root = c.as_nobody || c.before.owner != user;
    if (needs_root && !IsRoot()) {
      std::printf("skipped: %s (needs root)\n", c.name);
      continue;
    }
    const TempFolder folder;
    fs::permissions(folder.path(), fs::perms(0777));
    const std::string target = folder / "out.png";
    std::ofstream(target) << "old";
    ASSERT_EQ(chown(target.c_str(), c.before.owner, c.before.group), 0);
    ASSERT_EQ(chmod(target.c_str(), c.before.mode), 0);
    std::vector<std::string> command{MEASDEMO_BINARY, "--screenshot", target, "--no-wait"};
    if (c.as_nobody) {
      command.insert(command.begin(), {"--reuid=65534", "--regid=65534", "--clear-groups"});
    }
    const std::string program = c.as_nobody ? "/usr/bin/setpriv" : MEASDEMO_BINARY;
    const TRun run = RunProgram(program, {command.begin() + (c.as_nobody ? 0 : 1), command.end()});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_NE(ReadFileBytes(target), "old");
    EXPECT_EQ(OwnershipOf(target), c.after);
  }
}

// A killed run can leave a complete hidden temporary file behind: the one instant when a new
// file has a temporary name is between its link and the rename over the file it replaces. The
// next run that writes into the folder removes every such file whose run is gone, and nothing
// else.
TEST(AbandonedTemporaryFiles, AreRemovedByTheNextRunIntoTheirFolder) {
  const TempFolder folder;
  // A process that has ended, and been waited for.
  const pid_t gone = fork();
  if (gone == 0) _exit(0);
  ASSERT_GT(gone, 0);
  waitpid(gone, nullptr, 0);
  const std::string dead = std::to_string(gone);
  const std::string alive = std::to_string(getpid());
  const std::vector<std::string> abandoned{".measdemo-" + dead + "-0", ".measdemo-" + dead + "-17"};
  // A run that still holds its file (locked, as every run locks its own), a live process's name
  // (which a run may not yet have locked), and names of other patterns or other kinds of file.
  const std::vector<std::string> kept{
      ".measdemo-" + dead + "-1", ".measdemo-" + alive + "-0", ".measdemo-" + dead,
      ".measdemo-" + dead + "-",  ".measdemo-" + dead + "-2x", ".measdemo--1-0",
      ".measdemo-" + dead + "-3", "measdemo-" + dead + "-0",   ".measdemo-" + dead + "-4"};
  for (const std::string& name : abandoned) std::ofstream(folder / name) << "complete";
  for (const std::string& name : kept) std::ofstream(folder / name) << "kept";
  const int held = open((folder / kept[0]).c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  fs::remove(folder / kept[6]);
  fs::create_symlink(folder / "nowhere", folder / kept[6]);
  fs::remove(folder / kept[8]);
  fs::create_directory(folder / kept[8]);
  const TRun run = RunProgram(MEASDEMO_BINARY, {"--screenshot", folder / "s.png", "--no-wait"});
  close(held);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  std::vector<std::string> expected = kept;
  expected.push_back("s.png");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(folder.Entries(), expected);
}

// Runs of different clock readings writing the same files at the same time: whichever comes
// last, every file is of one run.
TEST(ConcurrentRuns, LeaveTheFilesOfOneRun) {
  constexpr int kRuns = 8;
  constexpr int kRounds = 30;
  const TempFolder references;
  std::vector<std::vector<std::string>> expected;
  const auto clock = [](int run) { return "12:00:0" + std::to_string(run) + ".00"; };
  const auto outputs = [](const std::string& png, const std::string& csv) {
    return std::vector<std::string>{"--screenshot", png, "--series", csv, "--mute", "--no-wait"};
  };
  for (int run = 0; run < kRuns; ++run) {
    const std::string png = references / (std::to_string(run) + ".png");
    const std::string csv = references / (std::to_string(run) + ".csv");
    std::vector<std::string> args = outputs(png, csv);
    args.insert(args.end(), {"--clock", clock(run)});
    ASSERT_EQ(RunProgram(MEASDEMO_BINARY, args).exit_code, 0);
    expected.push_back({ReadFileBytes(png), ReadFileBytes(csv)});
  }
  for (const bool two_folders : {false, true}) {
    int mixed = 0;
    for (int round = 0; round < kRounds; ++round) {
      const TempFolder folder, other, scratch;
      const std::string png = folder / "s.png";
      const std::string csv = (two_folders ? other : folder) / "s.csv";
      std::vector<std::unique_ptr<testing_support::BackgroundRun>> runs;
      for (int run = 0; run < kRuns; ++run) {
        const fs::path own = scratch.path() / std::to_string(run);
        fs::create_directory(own);
        std::vector<std::string> args = outputs(png, csv);
        args.insert(args.end(), {"--clock", clock(run)});
        runs.push_back(
            std::make_unique<testing_support::BackgroundRun>(MEASDEMO_BINARY, args, own));
      }
      for (const auto& run : runs) ASSERT_EQ(run->Finish().exit_code, 0);
      const std::vector<std::string> left{ReadFileBytes(png), ReadFileBytes(csv)};
      mixed += std::find(expected.begin(), expected.end(), left) == expected.end();
    }
    EXPECT_EQ(mixed, 0) << "of " << kRounds << " rounds" << (two_folders ? ", two folders" : "");
  }
}

}  // namespace
