// The two precisions of the arithmetic: every intermediate result is extended precision, and a
// value is rounded to single precision only where it is stored. Several results depend on exactly
// where those roundings happen, so they go through these names and nowhere else.
//
// Extended precision is the 80-bit format: a 64-bit significand, rounding to nearest with ties to
// even. Where long double is that format (x86-64) it is long double itself. Where long double is
// IEEE binary128 (64-bit ARM, WebAssembly) a binary128 result rounded to single precision can
// differ from the 80-bit one: the 80-bit format rounds every intermediate result to 64 bits, and a
// second rounding to single precision may then fall the other way. There Extended is a binary128
// value rounded to a 64-bit significand after every operation, exactly as the 80-bit format
// rounds: the binary128 result is rounded once more, and where it lies exactly halfway between
// two 64-bit neighbours the operation's exact remainder decides the way.
#pragma once

#include <cfloat>
#include <cmath>

#if LDBL_MANT_DIG != 64
#include <compare>
#include <concepts>
#include <cstdint>
#include <type_traits>

#include "support/bit_cast.h"
#endif

namespace support {

#if LDBL_MANT_DIG == 64

// The extended format every intermediate result is computed in.
using Extended = long double;

inline Extended Exp(Extended v) {
  return std::exp(v);
}

inline Extended Sqrt(Extended v) {
  return std::sqrt(v);
}

inline Extended Abs(Extended v) {
  return std::fabs(v);
}

#else

static_assert(LDBL_MANT_DIG == 113, "long double is neither the 80-bit format nor binary128");
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "the significand rounding reads the "
              "binary128 bits in little-endian order");

// A binary128 value with at most 64 significant bits.
class Extended {
 public:
  constexpr Extended() = default;
  // Floats, doubles and integers up to 64 bits are held exactly; a long double is rounded, except
  // in a constant expression, where the constants are written as their exact 64-bit values.
  constexpr Extended(float v) : v_(v) {}
  constexpr Extended(double v) : v_(v) {}
  constexpr Extended(long double v) : v_(std::is_constant_evaluated() ? v : Rounded(v, 0.0L)) {}
  template <std::integral Integer>
  constexpr Extended(Integer v) : v_(static_cast<long double>(v)) {}

  constexpr explicit operator long double() const { return v_; }
  constexpr explicit operator float() const { return static_cast<float>(v_); }

  friend Extended operator-(Extended a) { return Exact(-a.v_); }
  friend Extended operator+(Extended a, Extended b) {
    const long double sum = a.v_ + b.v_;
    // The exact error of the sum (Knuth's two-sum), needed only halfway.
    return Exact(Rounded(sum, Halfway(sum) ? SumError(a.v_, b.v_, sum) : 0.0L));
  }
  friend Extended operator-(Extended a, Extended b) { return a + -b; }
  friend Extended operator*(Extended a, Extended b) {
    const long double product = a.v_ * b.v_;
    return Exact(Rounded(product, Halfway(product) ? std::fma(a.v_, b.v_, -product) : 0.0L));
  }
  friend Extended operator/(Extended a, Extended b) {
    const long double quotient = a.v_ / b.v_;
    const long double remainder = Halfway(quotient) ? std::fma(-quotient, b.v_, a.v_) : 0.0L;
    return Exact(Rounded(quotient, b.v_ < 0 ? -remainder : remainder));
  }
  friend Extended Sqrt(Extended a) {
    const long double root = std::sqrt(a.v_);
    return Exact(Rounded(root, Halfway(root) ? std::fma(-root, root, a.v_) : 0.0L));
  }
  // The binary128 exponential, itself rounded; the 80-bit library's result is not correctly
  // rounded either, so the two may differ in the last bit of the 64 (the tests compare them).
  friend Extended Exp(Extended a) { return Extended(Binary128Exp(a.v_)); }
  friend Extended Abs(Extended a) { return Exact(a.v_ < 0 ? -a.v_ : a.v_); }

  friend constexpr bool operator==(const Extended& a, const Extended& b) = default;
  friend constexpr std::partial_ordering operator<=>(const Extended& a,
                                                     const Extended& b) = default;

 private:
  struct TBits {
    std::uint64_t low, high;
  };
  // The 49 low significand bits that a 64-bit significand drops, and their halfway value.
  static constexpr std::uint64_t kDropped = (std::uint64_t{1} << 49) - 1;
  static constexpr std::uint64_t kHalf = std::uint64_t{1} << 48;
  static constexpr std::uint64_t kExponentMask = 0x7FFF'0000'0000'0000;

  static Extended Exact(long double v) {
    Extended e;
    e.v_ = v;
    return e;
  }
  static bool Finite(TBits b) { return (b.high & kExponentMask) != kExponentMask; }
  static bool Halfway(long double v) {
    const TBits b = BitCast<TBits>(v);
    return Finite(b) && (b.low & kDropped) == kHalf;
  }
#if defined(__EMSCRIPTEN__)
  // The WebAssembly C library's binary128 exponential is its double one, thousands of units off
  // in the last of the 64 bits. This one takes x = k ln 2 + r, ln 2 in two parts (the first with
  // bits to spare, so that k times it is exact), and sums the Taylor series of exp(r), |r| below
  // 0.35, in binary128: within a few units of its 113 bits.
  static long double Binary128Exp(long double x) {
    constexpr long double kLn2High = 0x1.62e42fefa39ef35793c767300000p-1L;  // 98 bits
    constexpr long double kLn2Low = 0x1.f97b57a079a193394c5b16c5068cp-103L;
    constexpr long double kLog2E = 0x1.71547652b82fe1777d0ffda0d23ap+0L;
    constexpr int kTerms = 26;  // 0.35^27 / 27! is below 2^-120
    if (!(x > -11500.0L)) return x != x ? x : 0.0L;
    if (x > 11357.0L) return __builtin_huge_vall();
    const long double k = std::nearbyint(x * kLog2E);
    const long double r = (x - k * kLn2High) - k * kLn2Low;
    long double sum = 1.0L;
    for (int n = kTerms; n >= 1; --n) sum = 1.0L + r * sum / n;
    return std::ldexp(sum, static_cast<int>(k));
  }
#else
  static long double Binary128Exp(long double x) {
    return std::exp(x);
  }
#endif
  static long double SumError(long double a, long double b, long double sum) {
    const long double bPart = sum - a;
    return (a - (sum - bPart)) + (b - bPart);
  }
  // `v` rounded to a 64-bit significand, to nearest with ties to even; `error` is the exact
  // value minus `v`, which decides the way when `v` lies halfway.
  static long double Rounded(long double v, long double error) {
    TBits b = BitCast<TBits>(v);
    if (!Finite(b)) return v;
    const std::uint64_t dropped = b.low & kDropped;
    const bool odd = ((b.low >> 49) & 1u) != 0;
    const bool awayFromZero = (v < 0) == (error < 0);
    const bool up = dropped > kHalf || (dropped == kHalf && (error != 0 ? awayFromZero : odd));
    b.low &= ~kDropped;
    if (up) {
      b.low += kDropped + 1;
      if (b.low == 0) ++b.high;  // the carry runs into the exponent, as it should
    }
    return BitCast<long double>(b);
  }

  long double v_ = 0.0L;
};

// Also found by qualified name, as the long double versions are.
Extended Sqrt(Extended a);
Extended Exp(Extended a);
Extended Abs(Extended a);

#endif

// A value rounded to single precision, as it is when kept in a float variable, field or parameter.
inline float Stored(Extended v) {
  return static_cast<float>(v);
}

}  // namespace support
