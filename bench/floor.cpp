// The floor of a headless run: a process that does only what every headless run must, with the
// program's own code for it. A cleared screen is encoded as the program encodes its screenshot and
// put in place over an existing file as the program puts its outputs, and the process ends as a
// complete headless run does. No command line, series, statistics, plots or text; linked like the
// program.
//   measdemo_floor FILE.png
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "files/png.h"
#include "graph/surface.h"
#include "helpers/write_output_file.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: measdemo_floor FILE.png\n", stderr);
    return 2;
  }
  const auto screen = std::make_unique<graph::Surface>();
  const std::string error = testing_support::WriteOutputFile(
      argv[1], [&screen](std::FILE* file) { return files::WritePngBody(*screen, file); });
  if (!error.empty()) {
    std::fprintf(stderr, "measdemo_floor: %s\n", error.c_str());
    return 1;
  }
  std::fflush(nullptr);
  std::_Exit(0);
}
