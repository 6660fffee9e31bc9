// The body of a PNG file, which an OutputFile writes whole or not at all (output_file.h). The
// image data is filtered here and compressed with zlib as one stream, a band of rows at a time;
// libpng writes the chunks around it. libpng's own row path, which filters and compresses one
// row at a time, took 40% longer on the screen. libpng's error
// recovery is a long jump: the one function that sets its landing point (WriteChunks) holds only
// plain locals, so the jump skips no destructor.
#include "files/png.h"

#include <png.h>
#include <zlib.h>

#include <array>
#include <csetjmp>
#include <cstdio>
#include <new>
#include <span>
#include <stdexcept>

namespace files {

using graph::kPalette;
using graph::kScreenHeight;
using graph::kScreenWidth;
using graph::Surface;
namespace {

constexpr std::size_t kRowBytes = kScreenWidth / 2;
// A filtered row: its filter type, then the packed pixels.
constexpr std::size_t kFilteredRowBytes = 1 + kRowBytes;
// Rows are compressed a band at a time, from a buffer small enough to stay in the cache.
constexpr std::size_t kBandRows = 16;
static_assert(kScreenHeight % kBandRows == 0);
constexpr png_byte kFilterUp = 2;
constexpr png_byte kImageDataChunk[] = "IDAT";
constexpr png_byte kEndChunk[] = "IEND";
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

// Keeps libpng's message and jumps back to WriteChunks; libpng's own handler would print it.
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

// Filter Up: each byte less the byte above it, modulo 256, so that the plots' repeating rows
// become runs of zeros. `above` becomes this row.
void FilterUp(const TPackedRow& row, TPackedRow& above,
              std::span<png_byte, kFilteredRowBytes> out) {
  out[0] = kFilterUp;
  for (std::size_t x = 0; x < kRowBytes; ++x) {
    out[1 + x] = static_cast<png_byte>(row[x] - above[x]);
  }
  above = row;
}

// A zlib stream that appends what it compresses to a string, ended on every way out.
class Deflater {
 public:
  // Level 1 compressing runs only (Z_RLE), with zlib's tables at a quarter of their usual size:
  // measured, the fastest of the settings tried and the smallest file. Fixed settings make the
  // same screen always give the same bytes.
  explicit Deflater(std::string& out) : out_(out) {
    ready_ = deflateInit2(&stream_, 1, Z_DEFLATED, 15, 4, Z_RLE) == Z_OK;
  }
  ~Deflater() {
    if (ready_) deflateEnd(&stream_);
  }
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;

  bool Ready() const { return ready_; }
  // Compresses `data`, and ends the stream when `last`; false when memory runs out.
  bool Add(std::span<const png_byte> data, bool last) {
    stream_.next_in = const_cast<png_byte*>(data.data());
    stream_.avail_in = static_cast<uInt>(data.size());
    const int flush = last ? Z_FINISH : Z_NO_FLUSH;
    std::array<png_byte, 4096> chunk;
    int result = Z_OK;
    do {
      stream_.next_out = chunk.data();
      stream_.avail_out = static_cast<uInt>(chunk.size());
      result = deflate(&stream_, flush);
      if (!Append(out_, chunk.data(), chunk.size() - stream_.avail_out)) return false;
    } while (stream_.avail_out == 0 || (last && result != Z_STREAM_END));
    return result == Z_OK || result == Z_STREAM_END;
  }

 private:
  std::string& out_;
  z_stream stream_{};
  bool ready_ = false;
};

// The image data of the PNG into `data`: every row packed, filtered and compressed as one zlib
// stream. False when memory runs out.
bool CompressRows(std::span<const std::uint8_t> pixels, std::string& data) {
  Deflater deflater(data);
  if (!deflater.Ready()) return false;
  std::array<png_byte, kBandRows * kFilteredRowBytes> band;
  TPackedRow row;
  TPackedRow above{};
  for (std::size_t y0 = 0; y0 < kScreenHeight; y0 += kBandRows) {
    for (std::size_t r = 0; r < kBandRows; ++r) {
      PackRow(pixels.subspan((y0 + r) * kScreenWidth, kScreenWidth), row);
      FilterUp(row, above,
               std::span(band).subspan(r * kFilteredRowBytes).first<kFilteredRowBytes>());
    }
    if (!deflater.Add(band, y0 + kBandRows == kScreenHeight)) return false;
  }
  return true;
}

// Header, palette, the compressed image data as one chunk, and the end, 4 bits per pixel.
// Returns false, with the reason in the sink, when libpng fails.
bool WriteChunks(png_structp png, png_infop info, const std::string& data) {
  if (setjmp(png_jmpbuf(png)) != 0) return false;
  png_set_IHDR(png, info, kScreenWidth, kScreenHeight, 4, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, kPaletteColours.data(), static_cast<int>(kPaletteColours.size()));
  png_write_info(png, info);
  png_write_chunk(png, kImageDataChunk, reinterpret_cast<png_const_bytep>(data.data()),
                  data.size());
  png_write_chunk(png, kEndChunk, nullptr, 0);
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
  std::string data;
  if (!CompressRows(surface.Pixels(), data)) return "cannot encode the PNG: out of memory";
  TPngSink sink{&png, {}};
  PngWriter writer(sink);
  if (!writer.Ready()) return "cannot encode the PNG: out of memory";
  if (!WriteChunks(writer.png(), writer.info(), data)) {
    return std::string("cannot encode the PNG: ") + sink.Error;
  }
  return {};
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

}  // namespace files
