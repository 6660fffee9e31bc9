// The explore mode on a terminal under job control, as a shell runs it: keys typed in bursts, and
// Ctrl-Z with `fg`. The program runs as the foreground job of a small shell on a
// pseudo-terminal; every typed sequence must leave the screen that its keys named in --keys give.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "graph/surface.h"
#include "helpers/png_read.h"
#include "helpers/run_program.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;
using testing_support::RunProgram;
using testing_support::TempFolder;
using Clock = std::chrono::steady_clock;

constexpr const char* kClock = "12:34:56.78";

// What the shell tells the test.
constexpr char kStoppedCooked = 'c';  // the job stopped, and left the terminal in line mode
constexpr char kStoppedRaw = 'r';     // the job stopped, and left the terminal raw
constexpr char kExited = 'x';         // the job ended; its exit code follows in one byte
// What the test tells the shell: continue the stopped job in the foreground.
constexpr char kForeground = 'f';

bool LineMode(const termios& mode) {
  return (mode.c_lflag & ICANON) != 0 && (mode.c_lflag & ECHO) != 0;
}

void Send(int fd, char byte) {
  if (write(fd, &byte, 1) != 1) _exit(126);
}

// The job: its own process group, in the terminal's foreground, the terminal on its standard
// streams.
[[noreturn]] void StartJob(int terminal, std::vector<char*>& argv) {
  setpgid(0, 0);
  signal(SIGTTOU, SIG_IGN);
  tcsetpgrp(terminal, getpgrp());
  signal(SIGTTOU, SIG_DFL);
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) dup2(terminal, fd);
  closefrom(STDERR_FILENO + 1);
  execve(argv[0], argv.data(), environ);
  _exit(127);
}

// The shell, a session leader on the terminal: runs the job in the foreground; when it stops,
// takes the terminal back, reports how the job left it, and puts its own line mode back as
// shells do; continues it on request.
[[noreturn]] void RunShell(int terminal, int commands, int events, std::vector<char*>& argv) {
  setsid();
  ioctl(terminal, TIOCSCTTY, 0);
  signal(SIGTTOU, SIG_IGN);
  termios own{};
  tcgetattr(terminal, &own);
  const pid_t job = fork();
  if (job == 0) StartJob(terminal, argv);
  setpgid(job, job);
  for (;;) {
    int status = 0;
    if (waitpid(job, &status, WUNTRACED) != job) _exit(125);
    if (!WIFSTOPPED(status)) {
      Send(events, kExited);
      Send(events, static_cast<char>(WIFEXITED(status) ? WEXITSTATUS(status) : 255));
      _exit(0);
    }
    tcsetpgrp(terminal, getpgrp());
    termios left{};
    tcgetattr(terminal, &left);
    Send(events, LineMode(left) ? kStoppedCooked : kStoppedRaw);
    tcsetattr(terminal, TCSADRAIN, &own);
    char command = 0;
    if (read(commands, &command, 1) != 1) _exit(124);
    tcsetpgrp(terminal, job);
    kill(-job, SIGCONT);
  }
}

class JobControlTerminal {
 public:
  explicit JobControlTerminal(const std::vector<std::string>& args) {
    std::vector<std::string> texts{MEASDEMO_BINARY};
    texts.insert(texts.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& text : texts) argv.push_back(text.data());
    argv.push_back(nullptr);
    int slave = -1;
    std::array<int, 2> commands{}, events{};
    if (openpty(&master_, &slave, nullptr, nullptr, nullptr) != 0 || pipe(commands.data()) != 0 ||
        pipe(events.data()) != 0) {
      throw std::runtime_error("cannot make the terminal");
    }
    shell_ = fork();
    if (shell_ == 0) {
      close(master_);
      close(commands[1]);
      close(events[0]);
      RunShell(slave, commands[0], events[1], argv);
    }
    close(slave);
    close(commands[0]);
    close(events[1]);
    commands_ = commands[1];
    events_ = events[0];
  }
  ~JobControlTerminal() {
    kill(shell_, SIGKILL);
    waitpid(shell_, nullptr, 0);
    for (const int fd : {master_, commands_, events_}) close(fd);
  }
  JobControlTerminal(const JobControlTerminal&) = delete;
  JobControlTerminal& operator=(const JobControlTerminal&) = delete;

  // Whether the terminal left line mode (the job reads keys) within `limit`.
  bool WaitUntilRawMode(std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    while (Clock::now() < deadline) {
      termios mode{};
      if (tcgetattr(master_, &mode) == 0 && (mode.c_lflag & ICANON) == 0) return true;
      Drain();
      std::this_thread::sleep_for(5ms);
    }
    return false;
  }
  void Type(const std::string& bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // The next thing the shell reports, or '\0' when nothing comes within `limit`.
  char Event(std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    while (Clock::now() < deadline) {
      Drain();
      pollfd ready{events_, POLLIN, 0};
      char event = 0;
      if (poll(&ready, 1, 10) > 0 && read(events_, &event, 1) == 1) return event;
    }
    return '\0';
  }
  void Foreground() { ASSERT_EQ(write(commands_, &kForeground, 1), 1); }
  // The job's exit code, or -1 when it has not ended within `limit`.
  int ExitCode(std::chrono::milliseconds limit) {
    if (Event(limit) != kExited) return -1;
    char code = 0;
    return read(events_, &code, 1) == 1 ? static_cast<unsigned char>(code) : -1;
  }

 private:
  // The job's output is not looked at, but must not fill the terminal.
  void Drain() {
    std::array<char, 4096> buffer{};
    pollfd ready{master_, POLLIN, 0};
    while (poll(&ready, 1, 0) > 0 && (ready.revents & POLLIN) != 0 &&
           read(master_, buffer.data(), buffer.size()) > 0) {
    }
  }

  int master_ = -1;
  int commands_ = -1;
  int events_ = -1;
  pid_t shell_ = -1;
};

// "^Z" stands for Ctrl-Z and, once the job has stopped, `fg`; anything else is typed as it is,
// in one write. (Ctrl-Z flushes what the terminal holds of the input, as Ctrl-C does: no keys
// are typed right before it.)
constexpr const char* kSuspendAndResume = "^Z";

std::optional<graph::Surface> Named(const TempFolder& folder, const std::string& keys) {
  std::vector<std::string> args{"--explore", "--screenshot", folder / "named.png",
                                "--clock",   kClock,         "--mute"};
  if (!keys.empty()) args.insert(args.end(), {"--keys", keys});
  const testing_support::TRun run = RunProgram(MEASDEMO_BINARY, args);
  if (run.exit_code != 0) return std::nullopt;
  return testing_support::ReadPng(folder / "named.png");
}

struct TTyping {
  const char* name;
  std::vector<std::string> typed;
  const char* named;  // the same keys for --keys
};

void TypeAndCompare(const TTyping& typing) {
  const TempFolder folder;
  JobControlTerminal terminal(
      {"--explore", "--screenshot", folder / "typed.png", "--clock", kClock, "--mute"});
  ASSERT_TRUE(terminal.WaitUntilRawMode(20s));
  for (const std::string& step : typing.typed) {
    if (step != kSuspendAndResume) {
      terminal.Type(step);
      continue;
    }
    terminal.Type("\x1a");
    // While it is stopped the shell has the terminal, in line mode.
    EXPECT_EQ(terminal.Event(20s), kStoppedCooked);
    terminal.Foreground();
    ASSERT_TRUE(terminal.WaitUntilRawMode(20s)) << "the terminal stayed in line mode after fg";
  }
  ASSERT_EQ(terminal.ExitCode(20s), 0);
  const std::optional<graph::Surface> typed = testing_support::ReadPng(folder / "typed.png");
  const std::optional<graph::Surface> named = Named(folder, typing.named);
  ASSERT_TRUE(typed && named);
  EXPECT_TRUE(*typed == *named);
}

TEST(TerminalKeys, TypedInBurstsOrAcrossASuspensionActAsTheirNamesDo) {
  const TTyping cases[] = {
      {"Esc with a letter right behind it ends the run", {"\x1bT"}, ""},
      {"Esc with Esc and an arrow right behind it ends the run", {"\x1b\x1b[A"}, ""},
      {"a letter with Esc right behind it", {"T\x1b"}, "T"},
      {"an arrow with Q right behind it", {"\x1b[Aq"}, "<Up>"},
      {"an arrow and F1 in one burst", {"\x1b[A\x1bOPq"}, "<Up> <F1>"},
      {"keys after Ctrl-Z and fg", {kSuspendAndResume, "T", "2", "l", "q"}, "T 2 L"},
      {"Esc and a letter after two suspensions",
       {kSuspendAndResume, kSuspendAndResume, "I\x1bT"},
       "I"},
  };
  for (const TTyping& c : cases) {
    SCOPED_TRACE(c.name);
    TypeAndCompare(c);
  }
}

}  // namespace
