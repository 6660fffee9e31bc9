// Runs a built program as a child process, the way a user would, and collects what it did.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

struct TRun {
  int exit_code = -1;  // -1 if it did not exit normally
  int signal = 0;      // the signal that ended it, if one did
  std::string out;
  std::string err;
};

// Runs `program` with `args`, standard input from /dev/null, in this process's environment
// without DISPLAY and WAYLAND_DISPLAY (no test here wants a real window). Kills it after `limit`.
// Like every child started here, it gets only the three standard descriptors, whatever the test
// runner left open.
TRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                std::chrono::seconds limit = std::chrono::seconds(30));

// The program started in the background, standard input from /dev/null, standard output and
// error into files in `scratch` (standard output to `standard_output` instead, if given), so
// that a test can send it a signal at a chosen moment.
struct TBackgroundSetup {
  std::optional<int> standard_output = std::nullopt;
  // The program starts with the signals that it handles blocked: one sent while the dynamic
  // loader still runs, before any code of the program can, waits for the program to unblock it.
  bool signals_blocked_at_start = false;
};

class BackgroundRun {
 public:
  BackgroundRun(const std::string& program, const std::vector<std::string>& args,
                const std::filesystem::path& scratch, const TBackgroundSetup& setup = {});
  ~BackgroundRun();
  BackgroundRun(const BackgroundRun&) = delete;
  BackgroundRun& operator=(const BackgroundRun&) = delete;

  void Signal(int signal);
  // Waits for the end (killing it after `limit`) and gives what it did.
  TRun Finish(std::chrono::seconds limit = std::chrono::seconds(30));

 private:
  pid_t pid_ = -1;
  std::filesystem::path scratch_;
  bool finished_ = false;
};

// The program on a pseudo-terminal: standard input, output and error are its slave side.
class TerminalRun {
 public:
  // `typed_before`: bytes already waiting in the terminal's input when the program starts.
  TerminalRun(const std::string& program, const std::vector<std::string>& args,
              const std::string& typed_before = {});
  ~TerminalRun();
  TerminalRun(const TerminalRun&) = delete;
  TerminalRun& operator=(const TerminalRun&) = delete;

  // Whether the terminal left line mode (the program waits for a key) within `limit`.
  bool WaitUntilRawMode(std::chrono::milliseconds limit);
  // Whether the program is still running.
  bool Running();
  void Type(const std::string& keys);
  void Signal(int signal);
  // The exit code, or -1 after killing it when it has not ended within `limit`.
  int Wait(std::chrono::milliseconds limit);
  // Everything the program wrote to the terminal so far.
  std::string Output();

 private:
  void Drain();

  int master_ = -1;
  pid_t pid_ = -1;
  std::optional<int> status_;
  std::string output_;
};

// A fresh empty folder, removed with everything in it at the end.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }
  // The names of the entries in the folder, sorted.
  std::vector<std::string> Entries() const;

 private:
  std::filesystem::path path_;
};

std::string ReadFileBytes(const std::string& path);

// How many lines `text` has: its line feeds.
int LineCount(const std::string& text);

// A headless run with a fixed clock that writes every output: the three files into `folder`
// (kOutputFiles) and the report to standard output; no sound, no final key.
std::vector<std::string> AllOutputsArgs(const TempFolder& folder);
extern const std::vector<std::string> kOutputFiles;  // as TempFolder::Entries sorts them

}  // namespace testing_support
