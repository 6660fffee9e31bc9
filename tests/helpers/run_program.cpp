/*
 * Starts programs in three ways and gathers their output and exit status. RunProgram blocks,
 * reading two pipes until both end or time runs out. BackgroundRun sends output to files, which
 * Finish reads once the child has ended. TerminalRun forks onto a pseudo-terminal and drains its
 * output while it polls for a state or for the end. A child's status can be collected only once,
 * so each class remembers when that has happened.
 */
#include "helpers/run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace testing_support {
namespace {

using Clock = std::chrono::steady_clock;

// The prefixes include the equals sign, so a variable such as DISPLAYS=1 is kept.
std::vector<std::string> ChildEnvironment() {
  std::vector<std::string> env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    if (text.starts_with("DISPLAY=") || text.starts_with("WAYLAND_DISPLAY=")) continue;
    env.emplace_back(text);
  }
  return env;
}

// The pointers lead into the strings' own buffers, so `texts` must outlive them unchanged. The
// closing null is how exec finds the end: two texts give three pointers.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

std::vector<std::string> Argv(const std::string& program, const std::vector<std::string>& args) {
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

// Reads errno, so the failing call must be the last thing done before it.
void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

// Appends what `fd` has to `text`; false at its end.
bool ReadSome(int fd, std::string& text) {
  std::array<char, 4096> buffer{};
  const ssize_t got = read(fd, buffer.data(), buffer.size());
  // An error counts as the end too: on Linux, reading a pseudo-terminal's master fails with EIO
  // once its slave side is closed everywhere.
  if (got <= 0) return false;
  text.append(buffer.data(), static_cast<std::size_t>(got));
  return true;
}

// A child that exits with 3 gives 3; one ended by a signal gives -1.
int ExitCodeOf(int status) {
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void Record(int status, TRun& run) {
  run.exit_code = ExitCodeOf(status);
  run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

// Waits for `pid` until `deadline`, then kills it; gives its status.
int WaitUntil(pid_t pid, Clock::time_point deadline) {
  int status = 0;
  // With WNOHANG, 0 means still running. The status is asked for before the clock, so even a
  // deadline already past lets a finished child keep its own status.
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (Clock::now() >= deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return status;
}

// Reads both pipes to their ends or until the deadline; true if both ended.
bool Collect(int out_fd, int err_fd, TRun& run, Clock::time_point deadline) {
  // Both pipes are watched together, since a child blocked on a full error pipe would never end
  // its output. Entry i of `fds` fills entry i of `texts`.
  std::array<pollfd, 2> fds{{{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}}};
  std::array<std::string*, 2> texts{&run.out, &run.err};
  int open = 2;
  while (open > 0) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    // The cast drops fractions, so 0.6 ms left counts as 0 and ends the wait.
    if (left.count() <= 0) return false;
    // Zero is a timeout and a negative result an error such as an interruption; both go back to
    // work out the time left afresh.
    if (poll(fds.data(), fds.size(), static_cast<int>(left.count())) <= 0) continue;
    for (std::size_t i = 0; i < fds.size(); ++i) {
      // Tests for any event, not just POLLIN: a closed writer may show only as POLLHUP, and the
      // read then reports the end.
      if (fds[i].fd >= 0 && fds[i].revents != 0 && !ReadSome(fds[i].fd, *texts[i])) {
        // poll skips negative descriptors, so an ended pipe no longer wakes it. The caller still
        // closes the real descriptor.
        fds[i].fd = -1;
        --open;
      }
    }
  }
  return true;
}

}  // namespace

TRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                std::chrono::seconds limit) {
  std::array<int, 2> out{}, err{};
  Check(pipe(out.data()) == 0 && pipe(err.data()) == 0, "pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // The child carries these actions out in the order added: the pipe ends must be on 1 and 2
  // before everything from 3 up is closed.
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
  std::vector<std::string> argv = Argv(program, args);
  std::vector<std::string> env = ChildEnvironment();
  pid_t pid = -1;
  // The temporary pointer arrays live until the end of this full expression, which covers the
  // call.
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, Pointers(argv).data(),
                                  Pointers(env).data());
  posix_spawn_file_actions_destroy(&actions);
  // While this process held a write end, the pipes would never report their end and Collect would
  // run to its deadline.
  close(out[1]);
  close(err[1]);
  TRun run;
  if (spawned != 0) {
    close(out[0]);
    close(err[0]);
    // posix_spawn returns the error number itself, so errno is not used. The exit code stays at
    // -1.
    run.err = "cannot start " + program + ": " + std::strerror(spawned);
    return run;
  }
  if (!Collect(out[0], err[0], run, Clock::now() + limit)) kill(pid, SIGKILL);
  close(out[0]);
  close(err[0]);
  int status = 0;
  // An ended child keeps its pid until this call, so the kill above cannot hit another process.
  waitpid(pid, &status, 0);
  Record(status, run);
  return run;
}

BackgroundRun::BackgroundRun(const std::string& program, const std::vector<std::string>& args,
                             const std::filesystem::path& scratch, const TBackgroundSetup& setup)
    : scratch_(scratch) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  const std::string out = (scratch / "stdout").string(), err = (scratch / "stderr").string();
  if (setup.standard_output) {
    posix_spawn_file_actions_adddup2(&actions, *setup.standard_output, STDOUT_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
  }
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
  std::vector<std::string> argv = Argv(program, args);
  std::vector<std::string> env = ChildEnvironment();
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  if (setup.signals_blocked_at_start) {
    sigset_t blocked;
    sigemptyset(&blocked);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ})
      sigaddset(&blocked, signal);
    // The signal mask survives exec, so the program begins with these signals held pending instead
    // of acted on.
    posix_spawnattr_setsigmask(&attributes, &blocked);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
  }
  const int spawned = posix_spawn(&pid_, program.c_str(), &actions, &attributes,
                                  Pointers(argv).data(), Pointers(env).data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  // No destructor runs for an object whose constructor throws, so Finish is never called without a
  // child.
  if (spawned != 0) throw std::runtime_error("cannot start " + program);
}

BackgroundRun::~BackgroundRun() {
  // A limit of zero kills a child that still runs and collects its status, leaving no zombie.
  if (!finished_) Finish(std::chrono::seconds(0));
}

void BackgroundRun::Signal(int signal) {
  kill(pid_, signal);
}

TRun BackgroundRun::Finish(std::chrono::seconds limit) {
  // Set first, so that the destructor does not wait for the same child again, even if something
  // below throws.
  finished_ = true;
  TRun run;
  Record(WaitUntil(pid_, Clock::now() + limit), run);
  // Read only after the child has ended, when it can add nothing more. With a `standard_output` of
  // the caller's, this file is not created here.
  run.out = ReadFileBytes((scratch_ / "stdout").string());
  run.err = ReadFileBytes((scratch_ / "stderr").string());
  return run;
}

TerminalRun::TerminalRun(const std::string& program, const std::vector<std::string>& args,
                         const std::string& typed_before) {
  std::vector<std::string> argv = Argv(program, args);
  std::vector<std::string> env = ChildEnvironment();
  // Built before the fork: in a process with threads, the child may find the heap locked by a
  // thread it did not inherit.
  std::vector<char*> argv_pointers = Pointers(argv);
  std::vector<char*> env_pointers = Pointers(env);
  int slave = -1;
  Check(openpty(&master_, &slave, nullptr, nullptr, nullptr) == 0, "openpty");
  if (!typed_before.empty()) Type(typed_before);
  pid_ = fork();
  Check(pid_ >= 0, "fork");
  if (pid_ == 0) {
    close(master_);
    // Only a session leader without a controlling terminal can take one, so this must come before
    // TIOCSCTTY.
    setsid();
    ioctl(slave, TIOCSCTTY, 0);
    dup2(slave, STDIN_FILENO);
    dup2(slave, STDOUT_FILENO);
    dup2(slave, STDERR_FILENO);
    closefrom(STDERR_FILENO + 1);
    execve(program.c_str(), argv_pointers.data(), env_pointers.data());
    // Reached only if execve fails. _exit skips the exit handlers and stream flushing inherited
    // from the test process.
    _exit(127);
  }
  // With the slave open here too, the master would not report its end after the child is gone.
  close(slave);
}

TerminalRun::~TerminalRun() {
  if (!status_) {
    // No status yet means that the pid still belongs to the child; Wait then collects it.
    kill(pid_, SIGKILL);
    Wait(std::chrono::milliseconds(1000));
  }
  close(master_);
}

bool TerminalRun::WaitUntilRawMode(std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  while (Clock::now() < deadline) {
    termios mode{};
    // The master reports the modes that the program sets on the slave, as the pair shares them.
    if (tcgetattr(master_, &mode) == 0 && (mode.c_lflag & ICANON) == 0) return true;
    // Keeps the terminal's buffer from filling, which would block the program before it gets to
    // raw mode.
    Drain();
    if (!Running()) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

bool TerminalRun::Running() {
  if (status_) return false;
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) != pid_) return true;
  // Kept because waitpid gives a child's status once; later calls answer from here.
  status_ = status;
  return false;
}

void TerminalRun::Type(const std::string& keys) {
  Check(write(master_, keys.data(), keys.size()) == static_cast<ssize_t>(keys.size()), "write");
}

void TerminalRun::Signal(int signal) {
  kill(pid_, signal);
}

int TerminalRun::Wait(std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  while (Running() && Clock::now() < deadline) {
    Drain();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (Running()) {
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    status_ = status;
    return -1;
  }
  // Picks up what the program wrote between the last drain and its end.
  Drain();
  return ExitCodeOf(*status_);
}

std::string TerminalRun::Output() {
  Drain();
  return output_;
}

void TerminalRun::Drain() {
  // The zero timeout makes this take only what is already waiting, never blocking.
  pollfd input{master_, POLLIN, 0};
  while (poll(&input, 1, 0) > 0 && (input.revents & POLLIN) != 0 && ReadSome(master_, output_)) {
  }
}

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "measdemo-test-XXXXXX").string();
  // mkdtemp overwrites the X's in place, so `pattern` holds the real name afterwards.
  Check(mkdtemp(pattern.data()) != nullptr, "mkdtemp");
  path_ = pattern;
}

TempFolder::~TempFolder() {
  // Passing an error code selects the overload that reports failure without throwing, as a
  // destructor must not throw.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> TempFolder::Entries() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path_)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A file that cannot be opened gives an empty string, just as an empty file does.
std::string ReadFileBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A last line without a line feed is not counted: "a\nb" gives 1.
int LineCount(const std::string& text) {
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

const std::vector<std::string> kOutputFiles = {"s.csv", "s.png", "t.wav"};

std::vector<std::string> AllOutputsArgs(const TempFolder& folder) {
  return {"--screenshot", folder / "s.png", "--wav",    folder / "t.wav",
          "--series",     folder / "s.csv", "--report", "--clock",
          "12:34:56.78",  "--mute",         "--no-wait"};
}

}  // namespace testing_support
