// Reads back a screen written as a PNG file, for the tests that check what the program wrote.
#pragma once

#include <optional>
#include <string>

#include "graph/surface.h"

namespace testing_support {

// Reads a 640x480 PNG, indexed or not; colours not in kPalette, or another size, give nullopt.
// Transparency is dropped over black.
std::optional<graph::Surface> ReadPng(const std::string& path);

}  // namespace testing_support
