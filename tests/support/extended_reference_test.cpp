// The extended-precision arithmetic and the model's stored steps against results made with MPFR
// (extended_cases.inc, written by make_extended_cases.cpp): operands whose exact result lies on,
// just above or just below a point halfway between two 64-bit values, with every sign; the
// exponential over the densities' range; and c exp(e) and the normal law's exponent near the
// points halfway between two floats. The same table holds on every platform, so a binary128
// long double must give the 80-bit format's results bit for bit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <sstream>

#include "support/bit_cast.h"
#include "support/extended.h"
#include "support/stored_shortcuts.h"

namespace {

using support::Extended;

struct TArithmeticCase {
  char op;  // + - * / or r (the square root of a)
  long double a, b, expected;
  const char* what;
};

struct TExpCase {
  long double argument, expected;
};

struct TStoredCase {
  char op;  // e: StoredScaledExp(a, b); g: StoredGaussExponent(a, b)
  long double a, b;
  std::uint32_t expected;
  const char* what;
};

#include "support/extended_cases.inc"

Extended Result(const TArithmeticCase& c) {
  const Extended a{c.a};
  const Extended b{c.b};
  switch (c.op) {
    case '+':
      return a + b;
    case '-':
      return a - b;
    case '*':
      return a * b;
    case '/':
      return a / b;
    default:
      return support::Sqrt(a);
  }
}

std::string Hex(long double v) {
  std::ostringstream text;
  text << std::hexfloat << v;
  return text.str();
}

TEST(ExtendedAgainstMpfr, EachOperationRoundsNearHalfwayAsThe80BitFormatDoes) {
  for (const TArithmeticCase& c : kArithmeticCases) {
    SCOPED_TRACE(testing::Message()
                 << Hex(c.a) << ' ' << c.op << ' ' << Hex(c.b) << ", " << c.what);
    const auto result = static_cast<long double>(Result(c));
    EXPECT_EQ(result, c.expected) << Hex(result) << ", expected " << Hex(c.expected);
  }
}

// The 80-bit library's exponential is not correctly rounded, but within one unit of the last of
// its 64 bits; one evaluated in double precision is thousands of units off.
TEST(ExtendedAgainstMpfr, TheExponentialIsWithinOneUnitOfTheLast64Bits) {
  for (const TExpCase& c : kExpCases) {
    SCOPED_TRACE(Hex(c.argument));
    const auto result = static_cast<long double>(support::Exp(Extended{c.argument}));
    const long double unit = std::ldexp(1.0L, std::ilogb(c.expected) - 63);
    EXPECT_LE(std::fabs(result - c.expected), unit)
        << Hex(result) << ", expected " << Hex(c.expected);
  }
}

TEST(ExtendedAgainstMpfr, StoredStepsNearAFloatTieAreTheExtendedPrecisionOnes) {
  for (const TStoredCase& c : kStoredCases) {
    SCOPED_TRACE(testing::Message()
                 << c.op << ' ' << Hex(c.a) << ' ' << Hex(c.b) << ", " << c.what);
    const float b = static_cast<float>(c.b);
    const float result = c.op == 'e' ? support::StoredScaledExp(Extended{c.a}, b)
                                     : support::StoredGaussExponent(static_cast<float>(c.a), b);
    EXPECT_EQ(support::BitCast<std::uint32_t>(result), c.expected) << result;
  }
}

}  // namespace
