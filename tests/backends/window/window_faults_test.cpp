// The program against a window system that misbehaves: a Wayland socket with no working
// compositor behind it, an X server that goes away while the connection is set up, a window that
// another client destroys. Each ends with the program's own lines and a documented exit code,
// never with a crash, a hang or a message of the window system's libraries.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "backends/window/destroy_window.h"
#include "backends/window/fake_window_systems.h"
#include "helpers/run_program.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_support::FakeServer;
using testing_support::RunProgram;
using testing_support::TAnswer;
using testing_support::TempFolder;
using testing_support::TRun;

constexpr const char* kFailureLine = "  Sorry, VGA or SVGA support only...";
constexpr const char* kNoWindow =
    "measdemo: no window can be shown here; --screenshot FILE.png runs without one\n";
constexpr const char* kDisplayLost = "measdemo: the connection to the display was lost\n";

// A virtual X server of its own, on a display number it picks itself.
class Xvfb {
 public:
  Xvfb() {
    std::array<int, 2> number{};
    if (pipe(number.data()) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(number[0]);
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, STDERR_FILENO);
      const std::string fd = std::to_string(number[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten",
             "tcp", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(number[1]);
    std::string text;
    std::array<char, 16> buffer{};
    for (ssize_t got; (got = read(number[0], buffer.data(), buffer.size())) > 0;) {
      text.append(buffer.data(), static_cast<std::size_t>(got));
      if (text.find('\n') != std::string::npos) break;
    }
    close(number[0]);
    if (text.empty() || text.back() != '\n') return;
    text.pop_back();
    display_ = std::string(":").append(text);
  }
  ~Xvfb() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;
  // ":N", or empty when it did not start.
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// A display number that neither a real X server nor a stand-in uses.
std::optional<int> FreeXDisplayNumber() {
  fs::create_directories("/tmp/.X11-unix");
  for (int number = 700 + getpid() % 200; number < 1100; ++number) {
    if (!fs::exists("/tmp/.X11-unix/X" + std::to_string(number))) return number;
  }
  return std::nullopt;
}

enum class TSystem { kCompositor, kXServer, kXvfbDestroyingTheWindow };

struct TFault {
  const char* name;
  TSystem system;
  TAnswer answer;  // the stand-in's, for a compositor or an X server
  std::vector<std::string> args;
  int exit_code;
  bool failure_line;  // on standard output; otherwise nothing is
  const char* err;
};

// The program with `args`, under env with `environment` added.
std::vector<std::string> WithEnvironment(const std::vector<std::string>& environment,
                                         const std::vector<std::string>& args) {
  std::vector<std::string> command = environment;
  command.push_back(MEASDEMO_BINARY);
  command.insert(command.end(), args.begin(), args.end());
  return command;
}

TRun NoStandIn() {
  TRun run;
  run.err = "the stand-in could not listen";
  return run;
}

TRun RunAgainstStandIn(const TFault& fault, const TempFolder& folder) {
  if (fault.system == TSystem::kCompositor) {
    const FakeServer compositor(folder / "wayland-test", fault.answer);
    if (!compositor.Bound()) return NoStandIn();
    return RunProgram("/usr/bin/env", WithEnvironment({"XDG_RUNTIME_DIR=" + folder.path().string(),
                                                       "WAYLAND_DISPLAY=wayland-test"},
                                                      fault.args));
  }
  const std::optional<int> number = FreeXDisplayNumber();
  if (!number) return NoStandIn();
  const FakeServer server("/tmp/.X11-unix/X" + std::to_string(*number), fault.answer);
  if (!server.Bound()) return NoStandIn();
  return RunProgram("/usr/bin/env",
                    WithEnvironment({"DISPLAY=:" + std::to_string(*number)}, fault.args));
}

// The run on a virtual X server whose window another client destroys once it shows.
std::optional<TRun> RunWithTheWindowDestroyed(const TFault& fault, const TempFolder& folder) {
  const Xvfb server;
  if (server.display().empty()) return std::nullopt;
  testing_support::BackgroundRun run(
      "/usr/bin/env", WithEnvironment({"DISPLAY=" + server.display()}, fault.args), folder.path());
  // A window that never shows fails the run's checks: the program is still waiting.
  testing_support::DestroyWindowOnceShown(server.display(), "measdemo", 30s);
  return run.Finish(30s);
}

TEST(WindowSystemFaults, EndWithTheProgramsOwnLinesAndExitCodes) {
  const std::vector<std::string> demonstration{"--mute", "--clock", "12:34:56.78"};
  std::vector<std::string> explore = demonstration;
  explore.push_back("--explore");
  const TFault faults[] = {
      {"a Wayland socket that closes at once", TSystem::kCompositor, TAnswer::kCloseAtOnce,
       demonstration, 1, true, kNoWindow},
      {"a Wayland socket that never answers", TSystem::kCompositor, TAnswer::kSilence,
       demonstration, 1, true, kNoWindow},
      {"a Wayland socket that answers nonsense", TSystem::kCompositor, TAnswer::kGarbage,
       demonstration, 1, true, kNoWindow},
      {"an X server that closes before its set-up reply", TSystem::kXServer, TAnswer::kCloseAtOnce,
       demonstration, 1, true, kNoWindow},
      {"an X server that goes away right after the set-up", TSystem::kXServer,
       TAnswer::kXSetupThenClose, demonstration, 4, false, kDisplayLost},
      {"the window destroyed by another client", TSystem::kXvfbDestroyingTheWindow,
       TAnswer::kSilence, demonstration, 0, false, ""},
      {"the window destroyed by another client, in explore mode", TSystem::kXvfbDestroyingTheWindow,
       TAnswer::kSilence, explore, 0, false, ""},
  };
  for (const TFault& fault : faults) {
    SCOPED_TRACE(fault.name);
    const TempFolder folder;
    std::optional<TRun> run;
    if (fault.system == TSystem::kXvfbDestroyingTheWindow) {
      run = RunWithTheWindowDestroyed(fault, folder);
      if (!run) {
        std::printf("skipped: %s (no Xvfb)\n", fault.name);
        continue;
      }
    } else {
      run = RunAgainstStandIn(fault, folder);
    }
    EXPECT_EQ(run->signal, 0);
    EXPECT_EQ(run->exit_code, fault.exit_code) << run->err;
    EXPECT_EQ(run->err, fault.err);
    if (fault.failure_line) {
      EXPECT_TRUE(run->out.starts_with(kFailureLine)) << run->out;
      EXPECT_EQ(testing_support::LineCount(run->out), 1) << run->out;
    } else {
      EXPECT_EQ(run->out, "");
    }
  }
}

}  // namespace
