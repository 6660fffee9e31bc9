/*
 * Checks that the largest free block reads as SIZE_MAX until a source is set, and again once a
 * null source removes it.
 */
#include "support/heap.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

std::size_t ThousandBytes() {
  return 1000;
}

TEST(Heap, DefaultReportsNoLimitAndASourceReplacesIt) {
  EXPECT_EQ(support::LargestFreeBlock(), SIZE_MAX);
  support::SetLargestFreeBlockSource(ThousandBytes);
  EXPECT_EQ(support::LargestFreeBlock(), 1000u);
  support::SetLargestFreeBlockSource(nullptr);
  EXPECT_EQ(support::LargestFreeBlock(), SIZE_MAX);
}

}  // namespace
