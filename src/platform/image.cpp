// PNG files go through libpng's simplified interface, which keeps libpng's error recovery inside
// the library: no long jump ever crosses a frame of this file. Every file is written whole or not
// at all (output_file.h).
#include "platform/image.h"

#include <png.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "platform/output_file.h"

namespace platform {

using graph::kPalette;
using graph::kScreenHeight;
using graph::kScreenWidth;
using graph::Surface;
using graph::TRgb;
namespace {

png_image NewPngImage() {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  return image;
}

std::array<png_byte, 3 * 16> PaletteBytes() {
  std::array<png_byte, 3 * 16> bytes{};
  for (std::size_t i = 0; i < kPalette.size(); ++i) {
    bytes[3 * i] = kPalette[i].r;
    bytes[3 * i + 1] = kPalette[i].g;
    bytes[3 * i + 2] = kPalette[i].b;
  }
  return bytes;
}

}  // namespace

std::string WritePngBody(const Surface& surface, std::FILE* file) {
  png_image image = NewPngImage();
  image.width = kScreenWidth;
  image.height = kScreenHeight;
  image.format = PNG_FORMAT_RGB_COLORMAP;
  image.flags = PNG_IMAGE_FLAG_FAST;
  image.colormap_entries = static_cast<png_uint_32>(kPalette.size());
  const std::array<png_byte, 3 * 16> palette = PaletteBytes();
  if (png_image_write_to_stdio(&image, file, 0, surface.Pixels().data(), kScreenWidth,
                               palette.data()) == 0) {
    return std::string("cannot encode the PNG: ") + image.message;
  }
  return {};
}

namespace {

std::optional<std::uint8_t> PaletteIndex(TRgb colour) {
  for (std::size_t i = 0; i < kPalette.size(); ++i) {
    if (kPalette[i] == colour) return static_cast<std::uint8_t>(i);
  }
  return std::nullopt;
}

// The image as 8-bit RGB, or nullopt when it cannot be decoded or is not 640x480.
std::optional<std::vector<png_byte>> ReadRgb(const std::string& path) {
  png_image image = NewPngImage();
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return std::nullopt;
  if (image.width != kScreenWidth || image.height != kScreenHeight) {
    png_image_free(&image);
    return std::nullopt;
  }
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
  const png_color black{0, 0, 0};
  if (png_image_finish_read(&image, &black, rgb.data(), 0, nullptr) == 0) return std::nullopt;
  return rgb;
}

void PutLittleEndian(std::FILE* file, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) std::fputc(static_cast<int>((value >> (8 * i)) & 0xFFu), file);
}

}  // namespace

std::string WritePng(const Surface& surface, const std::string& path) {
  return WriteFileAtomically(path,
                             [&surface](std::FILE* file) { return WritePngBody(surface, file); });
}

std::string WriteWholeFile(const std::string& path, std::string_view contents) {
  return WriteFileAtomically(path, [&](std::FILE* file) {
    std::fwrite(contents.data(), 1, contents.size(), file);
    return std::string();
  });
}

std::optional<Surface> ReadPng(const std::string& path) {
  const std::optional<std::vector<png_byte>> rgb = ReadRgb(path);
  if (!rgb) return std::nullopt;
  Surface surface;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const auto at = 3 * static_cast<std::size_t>(y * kScreenWidth + x);
      const std::optional<std::uint8_t> index =
          PaletteIndex(TRgb{(*rgb)[at], (*rgb)[at + 1], (*rgb)[at + 2]});
      if (!index) return std::nullopt;
      surface.Set(x, y, *index);
    }
  }
  return surface;
}

std::string WavRecorder::Save(const std::string& path) const {
  return WriteFileAtomically(path, [this](std::FILE* file) { return WriteBody(file); });
}

// A canonical RIFF/WAVE file: a 16-byte PCM format chunk and one data chunk, padded to an even
// length as RIFF requires.
std::string WavRecorder::WriteBody(std::FILE* file) const {
  constexpr std::uint32_t kHeaderBytes = 36;
  if (samples_.size() > std::numeric_limits<std::uint32_t>::max() - kHeaderBytes - 1) {
    return "the recording is too long for a WAV file";
  }
  const auto data_size = static_cast<std::uint32_t>(samples_.size());
  const std::uint32_t pad = data_size % 2;
  std::fputs("RIFF", file);
  PutLittleEndian(file, kHeaderBytes + data_size + pad, 4);
  std::fputs("WAVEfmt ", file);
  PutLittleEndian(file, 16, 4);           // format chunk size
  PutLittleEndian(file, 1, 2);            // PCM
  PutLittleEndian(file, 1, 2);            // mono
  PutLittleEndian(file, kSampleRate, 4);  // samples per second
  PutLittleEndian(file, kSampleRate, 4);  // bytes per second
  PutLittleEndian(file, 1, 2);            // bytes per sample frame
  PutLittleEndian(file, 8, 2);            // bits per sample
  std::fputs("data", file);
  PutLittleEndian(file, data_size, 4);
  std::fwrite(samples_.data(), 1, samples_.size(), file);
  if (pad != 0) std::fputc(0, file);
  return {};
}

}  // namespace platform
