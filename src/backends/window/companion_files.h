// The files that come with the program, which its outputs must never replace: the window module
// and the program's other build (the dynamically linked twin of the static program, or the
// static program of the twin), each at a place fixed relative to the program's own folder when
// it is built (beside_program.h).
#pragma once

#include <filesystem>
#include <vector>

namespace backends {

// Their paths from `program_folder`, the folder of the running executable; some may not exist.
std::vector<std::filesystem::path> CompanionFiles(const std::filesystem::path& program_folder);

}  // namespace backends
