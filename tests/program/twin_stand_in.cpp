// A stand-in for the program's dynamically linked twin, for the handoff's tests: it writes down
// what the handoff gave it, into the file named as its own executable with ".record" added: its
// arguments after the first, one per line in brackets, then the lines of its blocked and pending
// signals from /proc/self/status. It ends with exit code 7 and touches no signal on the way.
#include <fstream>
#include <string>

#include <unistd.h>

int main(int argc, char** argv) {
  char self[4096] = {};
  if (readlink("/proc/self/exe", self, sizeof self - 1) < 0) return 1;
  std::ofstream record(std::string(self) + ".record");
  for (int i = 1; i < argc; ++i) record << '[' << argv[i] << "]\n";
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("SigBlk:") || line.starts_with("SigPnd:") || line.starts_with("ShdPnd:")) {
      record << line << '\n';
    }
  }
  return 7;
}
