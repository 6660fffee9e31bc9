// The window backend of the statically linked program. A static executable cannot load the
// window module, so a run that wants a window, and can reach a window system, is handed over
// to the program's dynamically linked twin beside the module, which then runs it from the start
// with the same command line and loads the module itself. Nothing of the run has happened yet:
// the outputs are checked and their temporary files made, but nothing is written, and the twin
// does the same again.
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "backends/window/beside_program.h"
#include "backends/window/window_loader.h"
#include "backends/window/window_system.h"
#include "files/temporary_names.h"

namespace backends {
namespace {

// The command line the program was started with, as the kernel keeps it: each argument ends in
// a zero byte. Empty when it cannot be read.
std::string OwnCommandLine() {
  std::ifstream file("/proc/self/cmdline", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Pointers to each argument of `command_line`, then the null pointer that ends an argv. A last
// argument without its zero byte (a process may rewrite its arguments) gets one.
std::vector<char*> Arguments(std::string& command_line) {
  if (command_line.back() != '\0') command_line.push_back('\0');
  std::vector<char*> arguments;
  for (std::size_t at = 0; at < command_line.size(); at = command_line.find('\0', at) + 1) {
    arguments.push_back(&command_line[at]);
  }
  arguments.push_back(nullptr);
  return arguments;
}

// The requests that end a run (Ctrl-C, termination, hang-up), held across the handoff: one that
// comes meanwhile waits, through the exec, until the twin's handlers are in place, and one that
// came already is raised again to wait the same way. Without them the exec would drop a request
// caught just before it, and the default action would end the twin before its handlers exist.
class RequestsHeld {
 public:
  explicit RequestsHeld(const volatile std::sig_atomic_t* request) {
    sigset_t requests;
    sigemptyset(&requests);
    for (const int signal : kRequests) sigaddset(&requests, signal);
    sigprocmask(SIG_BLOCK, &requests, &previous_);
    if (request != nullptr && *request != 0) RaiseOneHandled();
  }
  ~RequestsHeld() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  RequestsHeld(const RequestsHeld&) = delete;
  RequestsHeld& operator=(const RequestsHeld&) = delete;

 private:
  static constexpr int kRequests[] = {SIGINT, SIGTERM, SIGHUP};

  // The first request that the program handles: an ignored one would be dropped.
  static void RaiseOneHandled() {
    for (const int signal : kRequests) {
      struct sigaction action {};
      if (sigaction(signal, nullptr, &action) == 0 && action.sa_handler != SIG_IGN) {
        std::raise(signal);
        return;
      }
    }
  }

  sigset_t previous_{};
};

}  // namespace

std::unique_ptr<devices::Backend> LoadWindowBackend(TWindowOptions options, std::string& error) {
  if (ReachableWindowSystem(ProcessWindowEnvironment()) == nullptr) return nullptr;
  const std::filesystem::path twin = BesideProgram(MEASDEMO_WINDOW_PROGRAM, error);
  if (twin.empty()) return nullptr;
  std::string command_line = OwnCommandLine();
  if (command_line.empty()) {
    error = "cannot read the program's own command line";
    return nullptr;
  }
  std::vector<char*> arguments = Arguments(command_line);
  const RequestsHeld held(options.InterruptRequest);
  // Unnamed temporary files close with their descriptors; named ones would stay behind.
  files::DiscardTemporaryFiles();
  std::fflush(nullptr);
  execv(twin.c_str(), arguments.data());
  error = "cannot start the window program " + twin.string() + ": " + std::strerror(errno);
  return nullptr;
}

}  // namespace backends
