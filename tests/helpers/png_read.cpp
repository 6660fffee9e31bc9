// Reading PNG files, through libpng's simplified interface, which keeps libpng's error recovery
// inside the library: no long jump ever crosses a frame of this file. The program itself only
// writes PNG files; the tests and benchmarks read them to check them.
#include <png.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "helpers/png_read.h"

namespace testing_support {

namespace {

png_image NewPngImage() {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  return image;
}

std::optional<std::uint8_t> PaletteIndex(graph::TRgb colour) {
  for (std::size_t i = 0; i < graph::kPalette.size(); ++i) {
    if (graph::kPalette[i] == colour) return static_cast<std::uint8_t>(i);
  }
  return std::nullopt;
}

// The image as 8-bit RGB, or nullopt when it cannot be decoded or is not 640x480.
std::optional<std::vector<png_byte>> ReadRgb(const std::string& path) {
  png_image image = NewPngImage();
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return std::nullopt;
  if (image.width != graph::kScreenWidth || image.height != graph::kScreenHeight) {
    png_image_free(&image);
    return std::nullopt;
  }
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
  const png_color black{0, 0, 0};
  if (png_image_finish_read(&image, &black, rgb.data(), 0, nullptr) == 0) return std::nullopt;
  return rgb;
}

}  // namespace

std::optional<graph::Surface> ReadPng(const std::string& path) {
  const std::optional<std::vector<png_byte>> rgb = ReadRgb(path);
  if (!rgb) return std::nullopt;
  graph::Surface surface;
  for (int y = 0; y < graph::kScreenHeight; ++y) {
    for (int x = 0; x < graph::kScreenWidth; ++x) {
      const auto at = 3 * static_cast<std::size_t>(y * graph::kScreenWidth + x);
      const std::optional<std::uint8_t> index =
          PaletteIndex(graph::TRgb{(*rgb)[at], (*rgb)[at + 1], (*rgb)[at + 2]});
      if (!index) return std::nullopt;
      surface.Set(x, y, *index);
    }
  }
  return surface;
}

}  // namespace testing_support
