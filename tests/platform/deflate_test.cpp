// The run-length zlib stream, decoded by zlib itself: every input must come back byte for byte,
// with a checksum that zlib accepts.
#include "platform/deflate.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

using TBytes = std::vector<std::uint8_t>;

// Passes all of `data` in a single Add; the test with split input takes this stream as its
// reference.
std::string Deflated(const TBytes& data) {
  platform::RunLengthDeflater deflater;
  deflater.Add(data);
  return deflater.Finish();
}

// The data that zlib inflates from `stream`; a stream that zlib refuses (a bad checksum, a bad
// code) gives a failure.
TBytes Inflated(const std::string& stream, std::size_t size) {
  // The spare byte keeps the buffer non-empty for empty input and leaves room for a stream that
  // inflates to one byte too many, which then shows as a wrong length.
  TBytes data(size + 1);
  uLongf length = static_cast<uLongf>(data.size());
  // `length` goes in as the room available and comes out as the number of bytes written.
  const int result = uncompress(data.data(), &length, reinterpret_cast<const Bytef*>(stream.data()),
                                static_cast<uLong>(stream.size()));
  // EXPECT, because ASSERT cannot be used in a function that returns a value; the caller's
  // comparison still runs after a refusal.
  EXPECT_EQ(result, Z_OK);
  data.resize(length);
  return data;
}

TBytes Repeated(std::uint8_t byte, std::size_t times) {
  return TBytes(times, byte);
}

TBytes Concatenated(std::initializer_list<TBytes> parts) {
  TBytes all;
  for (const TBytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// The same seed gives the same bytes on every run and platform, since the C++ standard fixes the
// output of std::mt19937. The cast keeps the low 8 bits of each number.
TBytes Random(std::size_t size, std::uint32_t seed) {
  std::mt19937 random(seed);
  TBytes data(size);
  for (std::uint8_t& byte : data) byte = static_cast<std::uint8_t>(random());
  return data;
}

TBytes EveryByteValue() {
  TBytes data;
  for (int v = 0; v < 256; ++v) data.push_back(static_cast<std::uint8_t>(v));
  return data;
}

TEST(RunLengthDeflater, ZlibInflatesEveryInputBackToIt) {
  struct DataCase {
    const char* what;
    TBytes data;
  };
  // A deflate match covers 3 to 258 bytes and needs a byte before it to copy. As one literal and
  // then matches, a run of 259 is 1 + 258; 260 and 261 leave 1 and 2 bytes, too few for another
  // match; 262 leaves 3, the shortest one; 516 is 1 + 258 + 257 and 517 is 1 + 258 + 258.
  const DataCase cases[] = {
      {"nothing", {}},
      {"one byte", {0x5A}},
      {"every byte value (literals of 8 and 9 bits)", EveryByteValue()},
      {"runs too short for a match", {1, 1, 2, 2, 2, 3, 4, 4}},
      {"a run of the shortest match", Repeated(7, 4)},
      {"runs around the longest match",
       Concatenated({Repeated(0, 259), Repeated(1, 260), Repeated(2, 261), Repeated(3, 262),
                     Repeated(4, 516), Repeated(5, 517)})},
      {"every match length",
       [] {
         // Odd lengths use 55h and even ones AAh, so neighbouring runs differ and cannot merge
         // into a longer one. The lengths 1 to 300 add up to 45,150 bytes.
         TBytes data;
         for (std::size_t n = 1; n <= 300; ++n) {
           const TBytes run = Repeated(static_cast<std::uint8_t>(n % 2 == 0 ? 0xAA : 0x55), n);
           data.insert(data.end(), run.begin(), run.end());
         }
         return data;
       }()},
      {"random bytes", Random(100000, 1u)},
      {"a screen-sized image of zero rows", Repeated(0, 480 * 321)},
      {"a run longer than the checksum's reduction step", Repeated(0xFF, (1u << 24) + 1000)},
  };
  for (const DataCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Inflated(Deflated(c.data), c.data.size()), c.data);
  }
}

TEST(RunLengthDeflater, ARunAcrossSeveralAddsGivesTheSameStream) {
  const TBytes data = Concatenated({Repeated(9, 1000), Random(50, 2u), Repeated(0, 700)});
  // The first run is 1000 bytes long: pieces of 321 cut it three times, and a piece of 999 ends
  // one byte before it does.
  for (const std::size_t piece : {1u, 7u, 321u, 999u}) {
    SCOPED_TRACE(piece);
    platform::RunLengthDeflater deflater;
    for (std::size_t at = 0; at < data.size(); at += piece) {
      // The last piece is usually shorter: of the 1750 bytes, a step of 999 leaves 751.
      deflater.Add(std::span(data).subspan(at, std::min(piece, data.size() - at)));
    }
    EXPECT_EQ(deflater.Finish(), Deflated(data));
  }
}

TEST(RunLengthDeflater, CodesLongRunsInFewBytes) {
  // 154,080 bytes take about 598 matches of the longest length, so the limit leaves some 13 bits
  // for each.
  EXPECT_LT(Deflated(Repeated(0, 480 * 321)).size(), 1000u);
}

}  // namespace
