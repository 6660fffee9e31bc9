/*
 * Forwards the query to a replaceable function pointer, called afresh each time, so an installed
 * source may answer differently between queries.
 */
#include "support/heap.h"

#include <cstdint>

namespace support {
namespace {

TLargestFreeBlockSource largest_free_block_source = nullptr;

}  // namespace

void SetLargestFreeBlockSource(TLargestFreeBlockSource source) {
  largest_free_block_source = source;
}

std::size_t LargestFreeBlock() {
  return largest_free_block_source != nullptr ? largest_free_block_source() : SIZE_MAX;
}

}  // namespace support
