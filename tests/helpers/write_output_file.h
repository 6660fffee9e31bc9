// A whole file written in one go the way the program writes its outputs (output_file.h), for
// tests of what goes into a file and of how it is put in place.
#pragma once

#include <cstdio>
#include <string>

#include "files/output_file.h"

namespace testing_support {

// The body of a file that holds just `text`.
inline files::TBodyWriter Text(const std::string& text) {
  return [text](std::FILE* file) {
    std::fwrite(text.data(), 1, text.size(), file);
    return std::string();
  };
}

// Checks `path`, creates its temporary file, writes the body into it and puts it in place,
// stopping at the first problem. Returns that problem's text, empty on success; on failure
// nothing is left behind and any earlier file at `path` is as it was.
inline std::string WriteOutputFile(const std::string& path, const files::TBodyWriter& write_body) {
  files::OutputFile file(path);
  std::string error = file.Check();
  if (error.empty()) error = file.Create();
  if (error.empty()) error = file.Write(write_body);
  if (error.empty()) error = file.Commit();
  return error;
}

}  // namespace testing_support
