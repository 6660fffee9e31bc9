// Runs a program as on a file system without unnamed temporary files: a seccomp filter, which
// the program inherits across the exec, fails every open with O_TMPFILE with the error given, as
// a file system without them (EOPNOTSUPP) or a kernel that predates them (EISDIR, EINVAL) does.
// Usage: measdemo_without_unnamed_files EOPNOTSUPP|EISDIR|EINVAL PROGRAM [ARGUMENT]...
// Exits 125 when the filter cannot be installed or does not take effect.
#include <fcntl.h>
#include <seccomp.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

constexpr int kCannotFilter = 125;

int ErrorNamed(std::string_view name) {
  if (name == "EOPNOTSUPP") return EOPNOTSUPP;
  if (name == "EISDIR") return EISDIR;
  if (name == "EINVAL") return EINVAL;
  return 0;
}

// Both system calls that open files by name with flags that can hold O_TMPFILE.
bool InstallFilter(int error) {
  scmp_filter_ctx filter = seccomp_init(SCMP_ACT_ALLOW);
  if (filter == nullptr) return false;
  const scmp_datum_t tmpfile = __O_TMPFILE;
  const bool installed =
      seccomp_rule_add(filter, SCMP_ACT_ERRNO(static_cast<std::uint32_t>(error)), SCMP_SYS(openat),
                       1, SCMP_A2(SCMP_CMP_MASKED_EQ, tmpfile, tmpfile)) == 0 &&
      seccomp_rule_add(filter, SCMP_ACT_ERRNO(static_cast<std::uint32_t>(error)), SCMP_SYS(open), 1,
                       SCMP_A1(SCMP_CMP_MASKED_EQ, tmpfile, tmpfile)) == 0 &&
      seccomp_load(filter) == 0;
  seccomp_release(filter);
  return installed;
}

bool FilterTakesEffect(int error) {
  const int fd = openat(AT_FDCWD, "/tmp", O_TMPFILE | O_WRONLY, 0600);
  if (fd >= 0) close(fd);
  return fd < 0 && errno == error;
}

}  // namespace

int main(int argc, char** argv) {
  const int error = argc >= 3 ? ErrorNamed(argv[1]) : 0;
  if (error == 0) {
    std::fprintf(stderr, "usage: %s EOPNOTSUPP|EISDIR|EINVAL PROGRAM [ARGUMENT]...\n", argv[0]);
    return 2;
  }
  if (!InstallFilter(error) || !FilterTakesEffect(error)) {
    std::fprintf(stderr, "%s: cannot keep O_TMPFILE from the program\n", argv[0]);
    return kCannotFilter;
  }
  execv(argv[2], argv + 2);
  std::fprintf(stderr, "%s: cannot run %s: %s\n", argv[0], argv[2], std::strerror(errno));
  return 127;
}
