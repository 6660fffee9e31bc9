#include "platform/deflate.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace platform {
namespace {

constexpr std::uint32_t kAdlerModulus = 65521;
constexpr std::uint64_t kLongestMatch = 258;
constexpr std::uint64_t kShortestMatch = 3;

// A Huffman code as it goes into the stream: deflate sends a code's bits from its most
// significant one, into a stream that is filled from each byte's least significant bit.
struct TCode {
  std::uint32_t bits;
  int count;
};

constexpr TCode Reversed(std::uint32_t code, int count) {
  std::uint32_t reversed = 0;
  for (int i = 0; i < count; ++i) reversed |= ((code >> i) & 1u) << (count - 1 - i);
  return {reversed, count};
}

// The fixed literal/length code (RFC 1951, 3.2.6).
constexpr TCode FixedCode(int symbol) {
  if (symbol < 144) return Reversed(0x30u + static_cast<std::uint32_t>(symbol), 8);
  if (symbol < 256) return Reversed(0x190u + static_cast<std::uint32_t>(symbol - 144), 9);
  if (symbol < 280) return Reversed(static_cast<std::uint32_t>(symbol - 256), 7);
  return Reversed(0xC0u + static_cast<std::uint32_t>(symbol - 280), 8);
}

constexpr int kEndOfBlock = 256;

// The codes of the literals 0 to 255 and of the end of the block.
constexpr std::array<TCode, kEndOfBlock + 1> MakeLiteralCodes() {
  std::array<TCode, kEndOfBlock + 1> codes{};
  for (int symbol = 0; symbol <= kEndOfBlock; ++symbol) {
    codes[static_cast<std::size_t>(symbol)] = FixedCode(symbol);
  }
  return codes;
}

constexpr std::array<TCode, kEndOfBlock + 1> kLiteralCodes = MakeLiteralCodes();

// Match lengths 3 to 258: the length symbols 257 to 285, the first length of each and the number
// of extra bits after it (RFC 1951, 3.2.5).
constexpr std::array<int, 29> kLengthBase = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                             15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                             67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<int, 29> kLengthExtraBits = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                  2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};

// Each match length coded whole: its symbol's code followed by the extra bits, then the code
// of distance 1 (five zero bits).
struct TMatchCodes {
  std::array<TCode, kLongestMatch + 1> byLength{};
};

constexpr TMatchCodes MakeMatchCodes() {
  TMatchCodes codes;
  for (std::size_t k = 0; k < kLengthBase.size(); ++k) {
    const TCode symbol = FixedCode(257 + static_cast<int>(k));
    const int last = k + 1 < kLengthBase.size() ? kLengthBase[k + 1] : kLengthBase[k] + 1;
    for (int length = kLengthBase[k]; length < last; ++length) {
      const auto extra = static_cast<std::uint32_t>(length - kLengthBase[k]);
      codes.byLength[static_cast<std::size_t>(length)] = {symbol.bits | extra << symbol.count,
                                                          symbol.count + kLengthExtraBits[k] + 5};
    }
  }
  return codes;
}

constexpr TMatchCodes kMatchCodes = MakeMatchCodes();

// How many bytes from the start of `bytes` equal `byte`, compared eight at a time; in a word that
// differs, the first differing byte is the lowest one that is not zero after an exclusive or.
std::size_t RunLength(std::span<const std::uint8_t> bytes, std::uint8_t byte) {
  const std::uint64_t pattern = 0x0101010101010101u * byte;
  std::size_t n = 0;
  if constexpr (std::endian::native == std::endian::little) {
    for (; n + 8 <= bytes.size(); n += 8) {
      std::uint64_t word;
      std::memcpy(&word, bytes.data() + n, sizeof word);
      const std::uint64_t differing = word ^ pattern;
      if (differing != 0) return n + static_cast<std::size_t>(std::countr_zero(differing)) / 8;
    }
  }
  while (n < bytes.size() && bytes[n] == byte) ++n;
  return n;
}

}  // namespace

RunLengthDeflater::RunLengthDeflater() {
  out_ = {'\x78', '\x01'};  // deflate with a 32 KiB window; the check bits of the two bytes
  PutBits(1, 1);            // the final block
  PutBits(1, 2);            // fixed Huffman codes
}

void RunLengthDeflater::Add(std::span<const std::uint8_t> bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    if (haveLast_) {
      const std::size_t repeats = RunLength(bytes.subspan(i), last_);
      run_ += repeats;
      i += repeats;
      if (i == bytes.size()) break;
    }
    PutRun();
    PutLiteral(bytes[i]);
    ++i;
  }
}

std::string RunLengthDeflater::Finish() {
  PutRun();
  const TCode end = kLiteralCodes[kEndOfBlock];
  PutBits(end.bits, end.count);
  FlushBits();
  const auto adler =
      static_cast<std::uint32_t>((adlerB_ % kAdlerModulus) << 16 | adlerA_ % kAdlerModulus);
  for (int shift = 24; shift >= 0; shift -= 8) out_.push_back(static_cast<char>(adler >> shift));
  return std::move(out_);
}

// A code is at most 18 bits long, so the buffer takes one whole before it is emptied, four bytes
// at a time.
void RunLengthDeflater::PutBits(std::uint32_t bits, int count) {
  bitBuffer_ |= std::uint64_t{bits} << bitCount_;
  bitCount_ += count;
  if (bitCount_ < 32) return;
  const char bytes[] = {static_cast<char>(bitBuffer_), static_cast<char>(bitBuffer_ >> 8),
                        static_cast<char>(bitBuffer_ >> 16), static_cast<char>(bitBuffer_ >> 24)};
  out_.append(bytes, sizeof bytes);
  bitBuffer_ >>= 32;
  bitCount_ -= 32;
}

// The bits still in the buffer, padded with zero bits to whole bytes.
void RunLengthDeflater::FlushBits() {
  for (; bitCount_ > 0; bitCount_ -= 8) {
    out_.push_back(static_cast<char>(bitBuffer_));
    bitBuffer_ >>= 8;
  }
  bitCount_ = 0;
}

void RunLengthDeflater::PutLiteral(std::uint8_t byte) {
  const TCode code = kLiteralCodes[byte];
  PutBits(code.bits, code.count);
  CountIntoChecksum(byte, 1);
  last_ = byte;
  haveLast_ = true;
}

// The pending repetitions of the last byte: matches of up to 258 bytes, and literals for what
// is too short for a match.
void RunLengthDeflater::PutRun() {
  if (run_ == 0) return;
  CountIntoChecksum(last_, run_);
  while (run_ >= kShortestMatch) {
    const std::uint64_t length = std::min(run_, kLongestMatch);
    const TCode match = kMatchCodes.byLength[static_cast<std::size_t>(length)];
    PutBits(match.bits, match.count);
    run_ -= length;
  }
  const TCode literal = kLiteralCodes[last_];
  for (; run_ > 0; --run_) PutBits(literal.bits, literal.count);
}

// Adds `times` copies of `byte` to the Adler-32 sums at once: A grows by times * byte, and B by
// times * A plus byte * (1 + 2 + ... + times). The sums are reduced only when they grow large:
// with A below 2^32, B below 2^61 and at most 2^24 copies at a time, they stay inside 64 bits.
void RunLengthDeflater::CountIntoChecksum(std::uint8_t byte, std::uint64_t times) {
  constexpr std::uint64_t kMostCopies = std::uint64_t{1} << 24;
  for (; times > kMostCopies; times -= kMostCopies) CountIntoChecksum(byte, kMostCopies);
  if (adlerA_ >= (std::uint64_t{1} << 32) || adlerB_ >= (std::uint64_t{1} << 61)) {
    adlerA_ %= kAdlerModulus;
    adlerB_ %= kAdlerModulus;
  }
  adlerB_ += times * adlerA_ + byte * (times * (times + 1) / 2);
  adlerA_ += times * byte;
}

}  // namespace platform
