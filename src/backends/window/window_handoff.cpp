// The window backend of the statically linked program. A static executable cannot load the
// window module, so a run that wants a window, and can reach a window system, is handed over
// to the program's dynamically linked twin beside the module, which then runs it from the start
// with the same command line and loads the module itself. Nothing of the run has happened yet:
// the outputs are checked and their temporary files made, but nothing is written, and the twin
// does the same again.
#include <unistd.h>

#include <cerrno>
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
#include "platform/temporary_names.h"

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

}  // namespace

std::unique_ptr<devices::Backend> LoadWindowBackend(TWindowOptions, std::string& error) {
  if (ReachableWindowSystem(ProcessWindowEnvironment()) == nullptr) return nullptr;
  const std::filesystem::path twin = BesideProgram(MEASDEMO_WINDOW_PROGRAM, error);
  if (twin.empty()) return nullptr;
  std::string command_line = OwnCommandLine();
  if (command_line.empty()) {
    error = "cannot read the program's own command line";
    return nullptr;
  }
  std::vector<char*> arguments = Arguments(command_line);
  // Unnamed temporary files close with their descriptors; named ones would stay behind.
  platform::DiscardTemporaryFiles();
  std::fflush(nullptr);
  execv(twin.c_str(), arguments.data());
  error = "cannot start the window program " + twin.string() + ": " + std::strerror(errno);
  return nullptr;
}

}  // namespace backends
