/*
 * Turns a relative path into one beside the running executable, found through Linux's /proc.
 */
#include "backends/window/beside_program.h"

#include <system_error>

namespace backends {

std::filesystem::path BesideProgram(std::string_view relative, std::string& error) {
  std::error_code failure;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", failure);
  if (failure) {
    error = "cannot find the program's own location: " + failure.message();
    return {};
  }
  // Folded as text, without looking at the disk: /a/bin/prog with ../lib/x gives /a/lib/x.
  return (program.parent_path() / relative).lexically_normal();
}

}  // namespace backends
