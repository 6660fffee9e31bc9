// Where the program's companion files lie: at places fixed relative to the program's own
// executable when it is built, so that they hold in the build tree and in an installed tree
// alike. They are never looked up in the current directory or through the environment, so
// nobody can slip another file in.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace backends {

// `relative`, taken from the folder of the running executable; empty, with `error` saying why,
// when that folder cannot be found.
std::filesystem::path BesideProgram(std::string_view relative, std::string& error);

}  // namespace backends
