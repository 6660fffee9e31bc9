// Output files written whole or not at all: the body goes to a temporary file in the target's
// folder, which is renamed over the target only once it is complete.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

namespace platform {

// Writes the body of a file to an open stream; returns an error text, empty on success.
using TBodyWriter = std::function<std::string(std::FILE*)>;

// Writes the file at `path` through `write_body`. Returns an error text, empty on success; a
// failed write leaves no file behind and any earlier file at `path` as it was.
std::string WriteFileAtomically(const std::string& path, const TBodyWriter& write_body);

// "`what` `path`: " and the text of errno.
std::string SystemError(const std::string& what, const std::string& path);

}  // namespace platform
