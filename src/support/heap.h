// The size of the largest free block of the heap, as the instrument's table allocation asks it.
#pragma once

#include <cstddef>

namespace support {

using TLargestFreeBlockSource = std::size_t (*)();

// Replaces the source; nullptr restores the default, which has no limit to report.
void SetLargestFreeBlockSource(TLargestFreeBlockSource source);

// The current source's answer; the default answers SIZE_MAX ("unlimited").
std::size_t LargestFreeBlock();

}  // namespace support
