// PNG and WAV files, each written whole or not at all (output_file.h). The PNG encoder is the
// program's own (deflate.h); reading a PNG back is in image_read.cpp.
#include "platform/image.h"

#include <array>
#include <cstdio>
#include <limits>
#include <span>
#include <string_view>

#include "platform/deflate.h"

#include "platform/output_file.h"

namespace platform {

using graph::kPalette;
using graph::kScreenHeight;
using graph::kScreenWidth;
using graph::Surface;
using graph::TRgb;
namespace {

// The CRC-32 of PNG chunks (ISO 3309, the polynomial reflected), by a table of all byte values.
constexpr std::array<std::uint32_t, 256> MakeCrcTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1u) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}
constexpr std::array<std::uint32_t, 256> kCrcTable = MakeCrcTable();

std::uint32_t Crc32(std::string_view bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (const char byte : bytes) {
    crc = kCrcTable[(crc ^ static_cast<std::uint8_t>(byte)) & 0xFFu] ^ (crc >> 8);
  }
  return crc ^ 0xFFFFFFFFu;
}

void PutBigEndian(std::string& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(value >> shift));
}

// A chunk: the length of its data, its type, the data, and the CRC of type and data.
void PutChunk(std::string& png, std::string_view type, std::string_view data) {
  PutBigEndian(png, static_cast<std::uint32_t>(data.size()));
  const std::size_t typeAt = png.size();
  png.append(type);
  png.append(data);
  PutBigEndian(png, Crc32(std::string_view(png).substr(typeAt)));
}

// Width, height, 4 bits per pixel, indexed colour, and the standard compression, filtering and
// no interlace.
std::string HeaderChunkData() {
  std::string header;
  PutBigEndian(header, kScreenWidth);
  PutBigEndian(header, kScreenHeight);
  header.append({'\x04', '\x03', '\x00', '\x00', '\x00'});
  return header;
}

std::string PaletteChunkData() {
  std::string palette;
  for (const TRgb& colour : kPalette) {
    palette.append(
        {static_cast<char>(colour.r), static_cast<char>(colour.g), static_cast<char>(colour.b)});
  }
  return palette;
}

// The image data: every row as filter type 2 (each byte less the byte above it, none above the
// first row) of two pixels per byte, the left one in the high four bits, compressed as it is
// packed. The plots' areas repeat from row to row, so most of the filtered bytes are zero runs.
std::string ImageChunkData(const Surface& surface) {
  constexpr std::size_t kRowBytes = kScreenWidth / 2;
  constexpr std::uint8_t kFilterUp = 2;
  std::array<std::uint8_t, kRowBytes> above{};
  std::array<std::uint8_t, 1 + kRowBytes> filtered{kFilterUp};
  const std::span<const std::uint8_t> pixels = surface.Pixels();
  RunLengthDeflater deflater;
  for (std::size_t y = 0; y < kScreenHeight; ++y) {
    const std::span<const std::uint8_t> line = pixels.subspan(y * kScreenWidth, kScreenWidth);
    for (std::size_t x = 0; x < kRowBytes; ++x) {
      const auto packed =
          static_cast<std::uint8_t>((line[2 * x] & 0x0Fu) << 4 | (line[2 * x + 1] & 0x0Fu));
      filtered[1 + x] = static_cast<std::uint8_t>(packed - above[x]);
      above[x] = packed;
    }
    deflater.Add(filtered);
  }
  return deflater.Finish();
}

void PutLittleEndian(std::FILE* file, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) std::fputc(static_cast<int>((value >> (8 * i)) & 0xFFu), file);
}

}  // namespace

std::string EncodePng(const Surface& surface) {
  std::string png = "\x89PNG\r\n\x1A\n";
  PutChunk(png, "IHDR", HeaderChunkData());
  PutChunk(png, "PLTE", PaletteChunkData());
  PutChunk(png, "IDAT", ImageChunkData(surface));
  PutChunk(png, "IEND", "");
  return png;
}

std::string WritePngBody(const Surface& surface, std::FILE* file) {
  const std::string png = EncodePng(surface);
  std::fwrite(png.data(), 1, png.size(), file);
  return {};
}

std::string WritePng(const Surface& surface, const std::string& path) {
  return WriteWholeFile(path, EncodePng(surface));
}

std::string WriteWholeFile(const std::string& path, std::string_view contents) {
  return WriteFileAtomically(path, [&](std::FILE* file) {
    std::fwrite(contents.data(), 1, contents.size(), file);
    return std::string();
  });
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
