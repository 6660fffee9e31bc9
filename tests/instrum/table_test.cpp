/*
 * Checks how an instrument's table is sized, read and written, and what a new instrument holds.
 * Init turns the requested count and the free memory into a number of entries; GetMeasure and
 * SetMeasure then take indices from 1 to that number and answer -1 outside it. The last tests
 * cover the default settings and the limit on the name.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

#include "instrum/instrum.h"
#include "model_fixture.h"

namespace {

using instrum::TInstrument;
using model_test::ModelTest;

class Table : public ModelTest {};

TEST_F(Table, RequestedCountIsAdjustedAndLimited) {
  struct CountCase {
    std::uint16_t requested;
    std::size_t free_bytes;
    std::int16_t entries;
  };
  // A request of 0 becomes 100 and one below 10 is multiplied by ten; the result is then capped at
  // 16380 and at the free bytes divided by 4, rounded down. So 7999 bytes allow 1999 entries, and
  // a request of 0 with 4 bytes free gives 1, since the adjustment comes before the limit.
  const CountCase cases[] = {
      {0, SIZE_MAX, 100},
      {1, SIZE_MAX, 10},
      {7, SIZE_MAX, 70},
      {9, SIZE_MAX, 90},
      {10, SIZE_MAX, 10},
      {2000, SIZE_MAX, 2000},
      {2000, 8000, 2000},
      {2000, 7999, 1999},
      {16380, SIZE_MAX, 16380},
      {16381, SIZE_MAX, 16380},
      {65535, SIZE_MAX, 16380},
      {16381, 65535, 16380},
      {16381, 65520, 16380},
      {16381, 65519, 16379},
      {2000, 1000, 250},
      {2000, 3, 0},
      {2000, 0, 0},
      {0, 4, 1},
  };
  for (const CountCase& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "request " << c.requested << ", " << c.free_bytes << " bytes free");
    // The free space must be in place before Init, which sizes the table from it.
    model_test::free_block_bytes = c.free_bytes;
    support::SetLargestFreeBlockSource(model_test::FreeBlock);
    const instrum::PInstrument p = TInstrument::Init(c.requested, "x");
    EXPECT_EQ(p->GetMeasurementCount(), c.entries);
  }
}

TEST_F(Table, ANewTableReadsZeroInsideAndFailureOutside) {
  const instrum::PInstrument p = TInstrument::Init(2000, "x");
  EXPECT_EQ(p->GetMeasure(1), 0.0f);
  EXPECT_EQ(p->GetMeasure(2000), 0.0f);
  EXPECT_EQ(p->GetMeasure(0), -1.0f);
  EXPECT_EQ(p->GetMeasure(2001), -1.0f);
  EXPECT_EQ(p->GetMeasure(65535), -1.0f);
}

TEST_F(Table, SetMeasureStoresOnlyNonNegativeValuesAtValidIndices) {
  struct WriteCase {
    std::uint16_t index;
    float value;
    float result;
    float entry1_after;
  };
  // Entry 1 holds 3 before each write, so a refused one leaves 3 there. NaN must be refused too,
  // although it does not compare below 0; -0 is accepted and keeps its sign, which only the bit
  // comparison can see.
  const WriteCase cases[] = {
      {1, 7.0f, 7.0f, 7.0f},
      {1, 0.0f, 0.0f, 0.0f},
      {1, -0.5f, -1.0f, 3.0f},
      {0, 5.0f, -1.0f, 3.0f},
      {11, 5.0f, -1.0f, 3.0f},
      {1, -0.0f, -0.0f, -0.0f},
      {1, std::numeric_limits<float>::quiet_NaN(), -1.0f, 3.0f},
  };
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "index " << c.index << ", value " << c.value);
    const instrum::PInstrument p = TInstrument::Init(10, "x");
    p->SetMeasure(1, 3.0f);
    EXPECT_EQ(p->SetMeasure(c.index, c.value), c.result);
    EXPECT_EQ(model_test::Bits(p->GetMeasure(1)), model_test::Bits(c.entry1_after));
    // The refused indices 0 and 11 must not spill into the last entry either.
    EXPECT_EQ(p->GetMeasure(10), 0.0f);
  }
}

TEST_F(Table, WithoutATableEveryAccessFails) {
  const instrum::PInstrument p = WithEntries(0);
  EXPECT_EQ(p->GetMeasurementCount(), 0);
  EXPECT_EQ(p->GetMeasure(1), -1.0f);
  EXPECT_EQ(p->SetMeasure(1, 2.0f), -1.0f);
  EXPECT_EQ(p->GetMeasure(0), -1.0f);
}

TEST_F(Table, ANewInstrumentHasItsDefaults) {
  const instrum::PInstrument p = TInstrument::Init(2000, "\x84\xA8\xA0\xAC\xA5\xE2\xE0");
  EXPECT_EQ(p->DistributeFunctionType(), instrum::dftUnknown);
  EXPECT_EQ(p->Settings(), 0);
  EXPECT_EQ(p->UserFunction(), nullptr);
  EXPECT_EQ(p->Window().Left, 0.0f);
  EXPECT_EQ(p->Window().Top, 0.0f);
  EXPECT_EQ(p->Window().Width, 1.0f);
  EXPECT_EQ(p->Window().Height, 1.0f);
  EXPECT_EQ(p->GraphColor(), 15);
  EXPECT_EQ(p->BorderColor(), 1);
  EXPECT_EQ(p->BackColor(), 0);
  EXPECT_EQ(p->Name, "\x84\xA8\xA0\xAC\xA5\xE2\xE0");
}

TEST_F(Table, NameIsCutToItsLongestLength) {
  const std::string cp866_bytes(300, '\xA0');
  const instrum::PInstrument p = TInstrument::Init(10, cp866_bytes);
  EXPECT_EQ(p->Name, std::string(255, '\xA0'));
  // A name of exactly 255 bytes is kept whole.
  EXPECT_EQ(TInstrument::Init(10, std::string(255, 'a'))->Name.size(), 255u);
}

}  // namespace
