#include "platform/output_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

// The permissions an ordinary new file gets: 0666 less the process's umask. Reading the umask
// means setting it for a moment, so it is read once, while the program starts and no other thread
// (an audio or window-system thread) can create a file in that moment.
mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}
const mode_t kNewFileMode = NewFileMode();

}  // namespace

std::string SystemError(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

std::string WriteFileAtomically(const std::string& path, const TBodyWriter& write_body) {
  std::string temporary = path + ".XXXXXX";
  const int fd = mkstemp(temporary.data());
  if (fd < 0) return SystemError("cannot create a temporary file for", path);
  std::FILE* file = fdopen(fd, "wb");
  if (file == nullptr) {
    std::string error = SystemError("cannot open", temporary);
    close(fd);
    unlink(temporary.c_str());
    return error;
  }
  std::string error = write_body(file);
  if (error.empty() && fchmod(fd, kNewFileMode) != 0) error = SystemError("cannot set", temporary);
  if (std::fclose(file) != 0 && error.empty()) error = SystemError("cannot write", temporary);
  if (error.empty() && std::rename(temporary.c_str(), path.c_str()) != 0) {
    error = SystemError("cannot rename the temporary file to", path);
  }
  if (!error.empty()) unlink(temporary.c_str());
  return error;
}

}  // namespace platform
