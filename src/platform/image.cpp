// The bodies of PNG and WAV files, which an OutputFile writes whole or not at all
// (output_file.h). PNG files are encoded with libpng's low-level interface, whose error recovery
// is a long jump: the one function that sets its landing point (WriteImage) holds only plain
// locals, so the jump skips no destructor. Reading a PNG back is in image_read.cpp.
#include "platform/image.h"

#include <png.h>
#include <zlib.h>

#include <array>
#include <csetjmp>
#include <cstdio>
#include <limits>
#include <new>
#include <span>
#include <stdexcept>

namespace platform {

using graph::kPalette;
using graph::kScreenHeight;
using graph::kScreenWidth;
using graph::Surface;
namespace {

constexpr std::size_t kRowBytes = kScreenWidth / 2;
using TPackedRow = std::array<png_byte, kRowBytes>;

// Where the encoded bytes go, and why encoding stopped, for libpng's callbacks.
struct TPngSink {
  std::string* Bytes;
  char Error[128];
};

// Appends to the sink; false when memory runs out, so that no exception crosses libpng's frames.
bool Append(std::string& bytes, const png_byte* data, std::size_t length) noexcept {
  try {
    bytes.append(reinterpret_cast<const char*>(data), length);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

void WriteToSink(png_structp png, png_bytep data, std::size_t length) {
  auto* sink = static_cast<TPngSink*>(png_get_io_ptr(png));
  if (!Append(*sink->Bytes, data, length)) png_error(png, "out of memory");
}

void FlushNothing(png_structp) {}

// Keeps libpng's message and jumps back to WriteImage; libpng's own handler would print it.
[[noreturn]] void KeepError(png_structp png, png_const_charp message) {
  auto* sink = static_cast<TPngSink*>(png_get_error_ptr(png));
  std::snprintf(sink->Error, sizeof sink->Error, "%s", message);
  png_longjmp(png, 1);
}

void IgnoreWarning(png_structp, png_const_charp) {}

std::array<png_color, 16> PaletteColours() {
  std::array<png_color, 16> colours{};
  for (std::size_t i = 0; i < kPalette.size(); ++i) {
    colours[i] = {kPalette[i].r, kPalette[i].g, kPalette[i].b};
  }
  return colours;
}
const std::array<png_color, 16> kPaletteColours = PaletteColours();

// Two pixels per byte, the left one in the high four bits.
void PackRow(std::span<const std::uint8_t> line, TPackedRow& packed) {
  for (std::size_t x = 0; x < kRowBytes; ++x) {
    packed[x] = static_cast<png_byte>((line[2 * x] & 0x0Fu) << 4 | (line[2 * x + 1] & 0x0Fu));
  }
}

// Header, palette and rows, 4 bits per pixel. Every row is filtered with the row above (filter
// Up), so the plots' repeating rows become runs of zeros, and compressed as runs (Z_RLE) with
// zlib's hash tables at a quarter of their usual size: measured, the fastest of the settings
// tried and the smallest file. Fixed settings make the same screen always give the same bytes.
// Returns false, with the reason in the sink, when libpng fails.
bool WriteImage(png_structp png, png_infop info, std::span<const std::uint8_t> pixels) {
  if (setjmp(png_jmpbuf(png)) != 0) return false;
  png_set_IHDR(png, info, kScreenWidth, kScreenHeight, 4, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, kPaletteColours.data(), static_cast<int>(kPaletteColours.size()));
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
  png_set_compression_level(png, 1);
  png_set_compression_strategy(png, Z_RLE);
  png_set_compression_mem_level(png, 4);
  png_write_info(png, info);
  TPackedRow packed;
  for (std::size_t y = 0; y < kScreenHeight; ++y) {
    PackRow(pixels.subspan(y * kScreenWidth, kScreenWidth), packed);
    png_write_row(png, packed.data());
  }
  png_write_end(png, info);
  return true;
}

// libpng's write structures, destroyed on every way out.
class PngWriter {
 public:
  explicit PngWriter(TPngSink& sink)
      : png_(png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, KeepError, IgnoreWarning)),
        info_(png_ != nullptr ? png_create_info_struct(png_) : nullptr) {
    if (png_ != nullptr) png_set_write_fn(png_, &sink, WriteToSink, FlushNothing);
  }
  ~PngWriter() { png_destroy_write_struct(&png_, &info_); }
  PngWriter(const PngWriter&) = delete;
  PngWriter& operator=(const PngWriter&) = delete;

  bool Ready() const { return info_ != nullptr; }
  png_structp png() const { return png_; }
  png_infop info() const { return info_; }

 private:
  png_structp png_;
  png_infop info_;
};

// The PNG of the surface into `png`; an error text, empty on success.
std::string Encode(const Surface& surface, std::string& png) {
  TPngSink sink{&png, {}};
  PngWriter writer(sink);
  if (!writer.Ready()) return "cannot encode the PNG: out of memory";
  if (!WriteImage(writer.png(), writer.info(), surface.Pixels())) {
    return std::string("cannot encode the PNG: ") + sink.Error;
  }
  return {};
}

void PutLittleEndian(std::FILE* file, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) std::fputc(static_cast<int>((value >> (8 * i)) & 0xFFu), file);
}

}  // namespace

std::string EncodePng(const Surface& surface) {
  std::string png;
  const std::string error = Encode(surface, png);
  if (!error.empty()) throw std::runtime_error(error);
  return png;
}

std::string WritePngBody(const Surface& surface, std::FILE* file) {
  std::string png;
  std::string error = Encode(surface, png);
  if (error.empty()) std::fwrite(png.data(), 1, png.size(), file);
  return error;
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
