/*
 * Checks the PNG and WAV writers by reading back what they put on disk. Surfaces and recordings go
 * through the fixture into a temporary folder, and the tests then pick the raw bytes apart or
 * decode them again with ReadPng. The writing helpers return an error text, empty on success, so a
 * test compares it with "" before it trusts the file. Failed writes must leave no new entry
 * behind, and ReadPng has to refuse images that are not a full screen in palette colours.
 */
#include "files/png.h"
#include "files/wav.h"
#include "helpers/png_read.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "helpers/run_program.h"
#include "helpers/write_output_file.h"

namespace {

namespace fs = std::filesystem;
using TBytes = std::vector<std::uint8_t>;

class ImageFiles : public testing::Test {
 protected:
  std::string PathOf(const std::string& name) const { return folder_ / name; }
  std::vector<std::string> Entries() const { return folder_.Entries(); }

  // The characters become unsigned bytes, so values from 0x80 up compare as 128 to 255 and can be
  // shifted without a sign.
  static TBytes ReadAll(const std::string& path) {
    const std::string bytes = testing_support::ReadFileBytes(path);
    return TBytes(bytes.begin(), bytes.end());
  }

  // The surface as a PNG file, written as the program writes its screenshot.
  static std::string WritePng(const graph::Surface& surface, const std::string& path) {
    return testing_support::WriteOutputFile(
        path, [&surface](std::FILE* file) { return files::WritePngBody(surface, file); });
  }

  // The recording as a WAV file, written as the program writes it.
  static std::string SaveWav(const files::WavRecorder& recorder, const std::string& path) {
    return testing_support::WriteOutputFile(
        path, [&recorder](std::FILE* file) { return recorder.WriteBody(file); });
  }

  // GoogleTest builds a new fixture for each test, so every test starts with its own folder and
  // Entries() shows only what that test made.
  testing_support::TempFolder folder_;
};

// Every colour in bands, plus single pixels at the corners.
graph::Surface AllColours() {
  graph::Surface surface;
  for (int y = 0; y < graph::kScreenHeight; ++y) {
    for (int x = 0; x < graph::kScreenWidth; ++x) {
      // 640 / 40 and 480 / 30 are both 16, so each row runs through all sixteen colours and each
      // band of rows starts one colour later. Pixel (80, 30) gets 2 + 1 = 3.
      surface.Set(x, y, static_cast<std::uint8_t>((x / 40 + y / 30) % 16));
    }
  }
  // The bands would give 0 here and (15 + 15) % 16 = 14 in the opposite corner. The different
  // values show up a first or last pixel that is lost or shifted.
  surface.Set(0, 0, 15);
  surface.Set(639, 479, 9);
  return surface;
}

// Each byte is widened before its shift, since a plain uint8_t becomes a signed int and a value
// from 0x80 up would not fit after a shift by 24. The caller must make sure that four bytes are
// there. 00 00 02 80 reads as 640.
std::uint32_t BigEndian(const TBytes& bytes, std::size_t at) {
  return std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 |
         std::uint32_t{bytes[at + 2]} << 8 | bytes[at + 3];
}

// The data of the first chunk of `type` in a PNG file; empty when there is none.
TBytes Chunk(const TBytes& png, const char* type) {
  // The walk starts after the 8-byte PNG signature. A chunk is a 4-byte length, a 4-byte type, the
  // data and a 4-byte checksum, so the next one lies 12 + length further: after IHDR with its 13
  // bytes, at 8 + 25 = 33. The condition keeps the length and type inside the file.
  for (std::size_t at = 8; at + 12 <= png.size();) {
    const std::uint32_t length = BigEndian(png, at);
    if (std::memcmp(&png[at + 4], type, 4) == 0) {
      return TBytes(png.begin() + static_cast<std::ptrdiff_t>(at + 8),
                    png.begin() + static_cast<std::ptrdiff_t>(at + 8 + length));
    }
    at += 12 + length;
  }
  return {};
}

// Writes an RGB PNG of the given size, every pixel `colour`, with libpng directly.
void WriteRgbPng(const std::string& path, png_uint_32 width, png_uint_32 height,
                 graph::TRgb colour) {
  TBytes pixels;
  for (png_uint_32 i = 0; i < width * height; ++i)
    pixels.insert(pixels.end(), {colour.r, colour.g, colour.b});
  png_image image;
  // libpng's simplified interface expects a zeroed structure with the version set before any other
  // use.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = PNG_FORMAT_RGB;
  // The zero stride lets libpng work out the row length from the width and format. A failed ASSERT
  // in this helper returns from the helper only; the calling test is marked as failed but runs on.
  ASSERT_NE(png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr), 0);
}

TEST_F(ImageFiles, PngRoundTripKeepsPaletteAndPixels) {
  const graph::Surface surface = AllColours();
  const std::string path = PathOf("screen.png");
  ASSERT_EQ(WritePng(surface, path), "");
  // Exactly one entry also proves that no temporary file stays beside the picture.
  EXPECT_EQ(Entries(), std::vector<std::string>{"screen.png"});

  const TBytes png = ReadAll(path);
  // In the IHDR data the width is at 0, the height at 4, the bit depth at 8 and the colour type at
  // 9.
  const TBytes header = Chunk(png, "IHDR");
  ASSERT_EQ(header.size(), 13u);
  EXPECT_EQ(BigEndian(header, 0), 640u);
  EXPECT_EQ(BigEndian(header, 4), 480u);
  EXPECT_EQ(header[9], 3) << "colour type: indexed";
  TBytes palette;
  for (const graph::TRgb& c : graph::kPalette) palette.insert(palette.end(), {c.r, c.g, c.b});
  // The whole chunk is compared, so the number and order of the colours count too: a pixel stores
  // only an index into this list.
  EXPECT_EQ(Chunk(png, "PLTE"), palette);

  const std::optional<graph::Surface> back = testing_support::ReadPng(path);
  ASSERT_TRUE(back);
  EXPECT_TRUE(*back == surface);
}

// Pixels that change from row to row and from column to column in every way: libpng must decode
// the file to the same screen, and the same screen must always give the same bytes.
TEST_F(ImageFiles, PngOfAnyPixelsDecodesToThemAndIsTheSameEveryTime) {
  graph::Surface noise;
  // A fixed start value makes the noise the same on every run, so a failure can be repeated.
  std::uint32_t state = 12345;
  for (int y = 0; y < graph::kScreenHeight; ++y) {
    for (int x = 0; x < graph::kScreenWidth; ++x) {
      // The product wraps modulo 2^32, which is defined for unsigned numbers. The top four bits,
      // taken below, are always a colour from 0 to 15.
      state = state * 1664525u + 1013904223u;
      // Every third row is noise; the two rows after it hold the same bands, 7 pixels wide. This
      // mixes rows that differ from the one above with rows that repeat it. At x = 112 the band
      // number 16 wraps to colour 0.
      noise.Set(x, y,
                static_cast<std::uint8_t>(y % 3 == 0 ? (state >> 28)
                                                     : static_cast<std::uint32_t>(x / 7) % 16));
    }
  }
  const std::string path = PathOf("noise.png");
  ASSERT_EQ(WritePng(noise, path), "");
  const TBytes png = ReadAll(path);
  // Four bits are just enough for sixteen colours and put two pixels in a byte.
  EXPECT_EQ(Chunk(png, "IHDR")[8], 4) << "bit depth";
  const std::optional<graph::Surface> back = testing_support::ReadPng(path);
  ASSERT_TRUE(back);
  EXPECT_TRUE(*back == noise);
  // The picture encoded in memory must match the file byte for byte, which ties EncodePng and
  // WritePngBody to the same output.
  const std::string again = files::EncodePng(noise);
  EXPECT_EQ(TBytes(again.begin(), again.end()), png);
}

TEST_F(ImageFiles, AFailedPngWriteLeavesNothing) {
  const graph::Surface surface = AllColours();
  // The writer must report the missing folder and not create it.
  EXPECT_NE(WritePng(surface, PathOf("missing/screen.png")), "");
  EXPECT_FALSE(fs::exists(PathOf("missing")));

  fs::create_directory(PathOf("occupied.png"));  // a folder where the file should go
  EXPECT_NE(WritePng(surface, PathOf("occupied.png")), "");
  EXPECT_EQ(Entries(), std::vector<std::string>{"occupied.png"});
  EXPECT_TRUE(fs::is_directory(PathOf("occupied.png")));
}

TEST_F(ImageFiles, ReadPngMapsRgbColoursToThePalette) {
  // The file holds RGB triples without a palette, so ReadPng has to find index 6 again from the
  // colour alone.
  WriteRgbPng(PathOf("brown.png"), 640, 480, graph::kPalette[6]);
  const std::optional<graph::Surface> brown = testing_support::ReadPng(PathOf("brown.png"));
  ASSERT_TRUE(brown);
  graph::Surface expected;
  expected.Clear(6);
  EXPECT_TRUE(*brown == expected);
}

TEST_F(ImageFiles, ReadPngRefusesWhatIsNotAScreen) {
  // Each file has one thing wrong: a colour outside the palette, a size that is not 640 by 480, no
  // PNG content, or an end cut off. The last name in the loop is never created.
  WriteRgbPng(PathOf("orange.png"), 640, 480, {0xFF, 0x80, 0x00});
  WriteRgbPng(PathOf("small.png"), 320, 200, graph::kPalette[1]);
  std::ofstream(PathOf("text.png")) << "not a PNG at all";
  ASSERT_EQ(WritePng(AllColours(), PathOf("full.png")), "");
  const TBytes full = ReadAll(PathOf("full.png"));
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // ReadPng opens the file. Half the file still holds the signature and the whole IHDR chunk, so
  // the damage comes later.
  std::ofstream(PathOf("cut.png"), std::ios::binary)
      .write(reinterpret_cast<const char*>(full.data()),
             static_cast<std::streamsize>(full.size() / 2));
  for (const char* name : {"orange.png", "small.png", "text.png", "cut.png", "absent.png"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(testing_support::ReadPng(PathOf(name)));
  }
}

TEST_F(ImageFiles, WavFileIsCanonicalAndPadded) {
  files::WavRecorder recorder;
  recorder.Elapse(std::chrono::microseconds(1000));  // 44.1 samples: 44 now, the rest later
  recorder.ToneOn(596);
  recorder.Elapse(std::chrono::microseconds(500));  // up to 66.15 samples: 66
  recorder.ToneOff();
  recorder.Elapse(std::chrono::microseconds(500));  // up to 88.2 samples: 88
  // The samples fall into three runs: silence in 0 to 43, the tone in 44 to 65, silence again in
  // 66 to 87. Silence is 0x80, the middle of the unsigned 8-bit range.
  ASSERT_EQ(recorder.samples().size(), 88u);
  EXPECT_EQ(recorder.samples()[43], 0x80);
  EXPECT_EQ(recorder.samples()[44], 0xC0);  // a tone starts at the top of its wave
  EXPECT_EQ(recorder.samples()[87], 0x80);
  // 2023 microseconds in all make 89.2 samples, of which 89 are whole.
  recorder.Elapse(std::chrono::microseconds(23));  // one more sample: an odd count
  ASSERT_EQ(recorder.samples().size(), 89u);

  const std::string path = PathOf("tone.wav");
  ASSERT_EQ(SaveWav(recorder, path), "");
  const TBytes wav = ReadAll(path);
  // A 44-byte header, 89 samples and one pad byte, because RIFF chunks are filled up to an even
  // length.
  ASSERT_EQ(wav.size(), 44u + 89u + 1u);
  auto text = [&wav](std::size_t at) {
    return std::string(wav.begin() + static_cast<std::ptrdiff_t>(at),
                       wav.begin() + static_cast<std::ptrdiff_t>(at + 4));
  };
  // Reads a little-endian number of up to four bytes, starting from its last byte: 44 AC 00 00
  // gives 0xAC44 = 44100.
  auto le = [&wav](std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | wav[at + static_cast<std::size_t>(i)];
    return v;
  };
  EXPECT_EQ(text(0), "RIFF");
  // The RIFF size leaves out its own 8-byte head but counts the pad byte: 134 - 8 = 126. The data
  // size below stays at 89, without the pad.
  EXPECT_EQ(le(4, 4), wav.size() - 8);
  EXPECT_EQ(text(8), "WAVE");
  EXPECT_EQ(text(12), "fmt ");
  EXPECT_EQ(le(16, 4), 16u);
  EXPECT_EQ(le(20, 2), 1u);      // PCM
  EXPECT_EQ(le(22, 2), 1u);      // mono
  EXPECT_EQ(le(24, 4), 44100u);  // sample rate
  EXPECT_EQ(le(28, 4), 44100u);  // byte rate
  EXPECT_EQ(le(32, 2), 1u);      // block align
  EXPECT_EQ(le(34, 2), 8u);      // bits
  EXPECT_EQ(text(36), "data");
  EXPECT_EQ(le(40, 4), 89u);
  EXPECT_TRUE(std::equal(recorder.samples().begin(), recorder.samples().end(), wav.begin() + 44));
  EXPECT_EQ(SaveWav(recorder, PathOf("missing/tone.wav")).empty(), false);
}

}  // namespace
