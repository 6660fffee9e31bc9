/*
 * Removes the temporary files, then writes the line, then leaves through _exit.
 */
#include "program/ending.h"

#include <unistd.h>

#include "files/temporary_names.h"

namespace program {

void EndAtOnce(TExitCode code, int fd, std::string_view line) {
  files::DiscardTemporaryFiles();
  if (!line.empty()) {
    // Tried once; a failed or short write is ignored, since the process ends either way.
    const ssize_t written = write(fd, line.data(), line.size());
    static_cast<void>(written);
  }
  _exit(ToInt(code));
}

void EndOutOfMemory() {
  EndAtOnce(TExitCode::kOutOfMemory, STDERR_FILENO, "measdemo: out of memory\n");
}

}  // namespace program
