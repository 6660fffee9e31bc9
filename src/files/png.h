// The screen as a PNG file: indexed, with the standard palette.
#pragma once

#include <cstdio>
#include <string>

#include "graph/surface.h"

namespace files {

// The surface as an indexed PNG with kPalette, 4 bits per pixel; the same surface always gives
// the same bytes.
std::string EncodePng(const graph::Surface& surface);

// The same PNG written to an open stream; a failed write shows in the stream's error flag.
std::string WritePngBody(const graph::Surface& surface, std::FILE* file);

}  // namespace files
