/*
 * Joins names set at compile time to the given folder, without checking the disk.
 */
#include "backends/window/companion_files.h"

#include <string_view>

namespace backends {

std::vector<std::filesystem::path> CompanionFiles(const std::filesystem::path& program_folder) {
  std::vector<std::filesystem::path> files{
      (program_folder / MEASDEMO_COMPANION_MODULE).lexically_normal()};
  // An empty name must add nothing: joined to the folder, it would list the folder itself.
  if (constexpr std::string_view kProgram = MEASDEMO_COMPANION_PROGRAM; !kProgram.empty()) {
    files.push_back((program_folder / kProgram).lexically_normal());
  }
  return files;
}

}  // namespace backends
