// A zlib stream (RFC 1950) of deflate data (RFC 1951) made for screens of large single-colour
// areas: a run of one repeated byte is coded as matches at distance 1, every other byte as a
// literal, all with the fixed Huffman codes. It compresses such images well at a small fraction
// of the time a general encoder needs, and the same bytes always give the same stream.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace platform {

class RunLengthDeflater {
 public:
  // Starts the stream with its header and the header of its one block.
  RunLengthDeflater();

  // Adds bytes to the data; a run may continue from one call into the next.
  void Add(std::span<const std::uint8_t> bytes);

  // Ends the block and the stream (with the Adler-32 checksum of the data) and gives the stream.
  std::string Finish();

 private:
  void PutBits(std::uint32_t bits, int count);
  void FlushBits();
  void PutLiteral(std::uint8_t byte);
  void PutRun();
  void CountIntoChecksum(std::uint8_t byte, std::uint64_t times);

  std::string out_;
  std::uint64_t bitBuffer_ = 0;
  int bitCount_ = 0;
  std::uint8_t last_ = 0;     // the byte that the pending run repeats
  bool haveLast_ = false;     // whether a byte has been coded yet
  std::uint64_t run_ = 0;     // repetitions of last_ not yet coded
  std::uint64_t adlerA_ = 1;  // the Adler-32 sums of the data, reduced now and then
  std::uint64_t adlerB_ = 0;
};

}  // namespace platform
