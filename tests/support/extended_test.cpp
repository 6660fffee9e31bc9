// The extended format rounds every result to a 64-bit significand, to nearest with ties to even,
// on every platform: the rows hold the 80-bit results, and a binary128 long double that kept its
// wider results, or rounded them twice, fails them.
#include "support/extended.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <span>

#include "support/bit_cast.h"

namespace {

using support::Extended;

struct TCase {
  const char* name;
  Extended result;
  long double expected;
};

void ExpectResults(std::span<const TCase> cases) {
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(static_cast<long double>(c.result), c.expected);
  }
}

TEST(Extended, EachOperationRoundsToA64BitSignificand) {
  const Extended one = 1.0f;
  const TCase cases[] = {
      {"1 / 3", one / 3, 0xa.aaaaaaaaaaaaaabp-5L},
      {"sqrt 2", support::Sqrt(Extended{2}), 0xb.504f333f9de6484p-3L},
      {"(1 + 2^-40)^2 drops its 2^-80", Extended{0x1.0000000001p0L} * Extended{0x1.0000000001p0L},
       0x8.000000001p-3L},
      {"a decimal constant", Extended{2.5066283L}, 0xa.06c991aee98cf6fp-2L},
  };
  ExpectResults(cases);
}

TEST(Extended, HalfwayGoesToEvenOnlyWhereTheExactResultIsHalfway) {
  const Extended one = 1.0f;
  const TCase cases[] = {
      {"1 + 2^-64: exactly halfway, to even", one + Extended{0x1p-64L}, 1.0L},
      {"1 + 2^-63 + 2^-64: exactly halfway, to even",
       Extended{0x1.0000000000000002p0L} + Extended{0x1p-64L}, 0x1.0000000000000004p0L},
      // Rounded to 113 bits first, these would land halfway and go the wrong way.
      {"1 + 2^-64 + 2^-120: above halfway", one + Extended{0x1.00000000000001p-64L},
       0x1.0000000000000002p0L},
      {"1 - 2^-65 - 2^-121: below halfway", one - Extended{0x1.00000000000001p-65L},
       0x1.fffffffffffffffep-1L},
  };
  ExpectResults(cases);
}

TEST(Extended, ARandomValueRoundsTwiceAsTheSeriesGenerationDoes) {
  // v := fraction * width + start, stored: the 80-bit sum lands halfway between two singles and
  // goes to the even one, 8388610, though the exact sum lies just below 8388609.5.
  const Extended fraction = 0x1.000001p-1L;  // (2^31 + 128) / 2^32
  const auto width = support::BitCast<float>(std::uint32_t{0x3F7FFFFF});
  const float start = 8388609.0f;
  EXPECT_EQ(support::BitCast<std::uint32_t>(support::Stored(fraction * width + start)),
            0x4B000002u);
}

}  // namespace
