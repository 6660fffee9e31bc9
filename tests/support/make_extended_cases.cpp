// Writes extended_cases.inc: cases of the extended-precision arithmetic with their results, made
// with MPFR at a 64-bit significand (the 80-bit format's rounding, to nearest with ties to even),
// for the tests on every platform, including those without MPFR. The operands are built so that
// the exact result lies on, just above or just below a point halfway between two neighbours:
// exactly halfway where the operation can be (a sum, a product), and otherwise so close that a
// binary128 result rounded to 113 bits lands on the halfway point and only the exact remainder
// can tell the way. Every sign of every operand is taken. Also: the exponential of arguments the
// densities use, and the model's two stored steps near the points halfway between two floats.
// Usage: make_extended_cases >extended_cases.inc (a test checks that the file is what it writes).
#include <gmp.h>
#include <mpfr.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kExtendedBits = 64;
constexpr int kFloatBits = 24;

// A multiple-precision number of `bits` significant bits.
class Real {
 public:
  explicit Real(int bits = 256) { mpfr_init2(v_, bits); }
  ~Real() { mpfr_clear(v_); }
  Real(const Real&) = delete;
  Real& operator=(const Real&) = delete;
  mpfr_ptr get() { return v_; }
  mpfr_srcptr get() const { return v_; }

 private:
  mpfr_t v_;
};

class Integer {
 public:
  Integer() { mpz_init(v_); }
  explicit Integer(std::uint64_t v) {
    mpz_init(v_);
    mpz_import(v_, 1, 1, sizeof v, 0, 0, &v);
  }
  ~Integer() { mpz_clear(v_); }
  Integer(const Integer&) = delete;
  Integer& operator=(const Integer&) = delete;
  mpz_ptr get() { return v_; }
  mpz_srcptr get() const { return v_; }

 private:
  mpz_t v_;
};

// The value (exact in 64 bits) as a long double hexadecimal literal: sign, 0x, the integer
// significand, the binary exponent.
std::string Literal(const Real& x) {
  if (mpfr_zero_p(x.get())) return mpfr_signbit(x.get()) ? "-0.0L" : "0.0L";
  Integer z;
  const long exponent = mpfr_get_z_2exp(z.get(), x.get());
  const bool negative = mpz_sgn(z.get()) < 0;
  mpz_abs(z.get(), z.get());
  char* hex = mpz_get_str(nullptr, 16, z.get());
  std::string text =
      std::string(negative ? "-" : "") + "0x" + hex + "p" + std::to_string(exponent) + "L";
  void (*release)(void*, std::size_t) = nullptr;
  mp_get_memory_functions(nullptr, nullptr, &release);
  release(hex, std::strlen(hex) + 1);
  return text;
}

// `x` rounded to `bits` bits, to nearest with ties to even.
void Round(Real& out, const Real& x, int bits) {
  mpfr_set_prec(out.get(), bits);
  mpfr_set(out.get(), x.get(), MPFR_RNDN);
}

// The integer m scaled by 2^e, exactly.
void SetScaled(Real& out, mpz_srcptr m, long e) {
  mpfr_set_z_2exp(out.get(), m, e, MPFR_RNDN);
}

// Where the exact value lies against the 64-bit values: on one ("exact"), exactly halfway
// between two ("tie"), or within 2^-49 of an ulp of the halfway point, above or below it in
// magnitude (the cases a binary128 result cannot tell from a tie); "" otherwise.
std::string Placement(const Real& exact) {
  Real kept(kExtendedBits), rest(1024), half(1024);
  mpfr_set(kept.get(), exact.get(), MPFR_RNDZ);
  mpfr_sub(rest.get(), exact.get(), kept.get(), MPFR_RNDN);  // exact at 1024 bits
  mpfr_abs(rest.get(), rest.get(), MPFR_RNDN);
  if (mpfr_zero_p(rest.get())) return "exact";
  // Half an ulp of the truncated value.
  mpfr_set_ui_2exp(half.get(), 1, mpfr_get_exp(kept.get()) - kExtendedBits - 1, MPFR_RNDN);
  Real offset(1024);
  mpfr_sub(offset.get(), rest.get(), half.get(), MPFR_RNDN);
  if (mpfr_zero_p(offset.get())) return "tie";
  Real limit(1024);
  mpfr_mul_2si(limit.get(), half.get(), -48, MPFR_RNDN);
  Real magnitude(1024);
  mpfr_abs(magnitude.get(), offset.get(), MPFR_RNDN);
  if (mpfr_cmp(magnitude.get(), limit.get()) >= 0) return "";
  return mpfr_sgn(offset.get()) > 0 ? "above halfway" : "below halfway";
}

// z += d, for a small d of either sign.
void AddSmall(Integer& z, long d) {
  if (d >= 0) {
    mpz_add_ui(z.get(), z.get(), static_cast<unsigned long>(d));
  } else {
    mpz_sub_ui(z.get(), z.get(), static_cast<unsigned long>(-d));
  }
}

std::mt19937_64 random_source(20240521);

std::uint64_t Random64() {
  return random_source();
}

// A random 64-bit significand with its top bit set.
std::uint64_t RandomSignificand() {
  return Random64() | (std::uint64_t{1} << 63);
}

std::vector<std::string> arithmetic_rows;

void AddArithmetic(char op, const Real& a, const Real& b, const char* what) {
  Real exact(1024), result(kExtendedBits);
  switch (op) {
    case '+':
      mpfr_add(exact.get(), a.get(), b.get(), MPFR_RNDN);
      break;
    case '-':
      mpfr_sub(exact.get(), a.get(), b.get(), MPFR_RNDN);
      break;
    case '*':
      mpfr_mul(exact.get(), a.get(), b.get(), MPFR_RNDN);
      break;
    case '/':
      mpfr_div(exact.get(), a.get(), b.get(), MPFR_RNDN);
      break;
    default:
      mpfr_sqrt(exact.get(), a.get(), MPFR_RNDN);
      break;
  }
  Round(result, exact, kExtendedBits);
  const std::string placement = Placement(exact);
  arithmetic_rows.push_back("    {'" + std::string(1, op) + "', " + Literal(a) + ", " + Literal(b) +
                            ", " + Literal(result) + ", \"" + what + ": " + placement + "\"},");
}

// Every sign of the two operands.
template <typename Add>
void WithEverySign(const Real& a, const Real& b, Add add) {
  Real sa(kExtendedBits), sb(kExtendedBits);
  for (const int signs : {0, 1, 2, 3}) {
    mpfr_set(sa.get(), a.get(), MPFR_RNDN);
    mpfr_set(sb.get(), b.get(), MPFR_RNDN);
    if ((signs & 1) != 0) mpfr_neg(sa.get(), sa.get(), MPFR_RNDN);
    if ((signs & 2) != 0) mpfr_neg(sb.get(), sb.get(), MPFR_RNDN);
    add(sa, sb);
  }
}

// The operation on A 2^ea and B 2^eb, with every sign of the two.
void AddWithEverySign(char op, const Integer& a, long ea, const Integer& b, long eb,
                      const char* what) {
  Real x(kExtendedBits), y(kExtendedBits);
  SetScaled(x, a.get(), ea);
  SetScaled(y, b.get(), eb);
  WithEverySign(x, y, [&](const Real& sx, const Real& sy) { AddArithmetic(op, sx, sy, what); });
}

// Products with an exact tie: odd significands of 33 and 32 bits whose product has 65, the
// last of them the halfway bit, with an even and with an odd kept part.
void MakeTiedProducts() {
  for (const int parity : {0, 1}) {
    for (;;) {
      const Integer a((Random64() >> 31) | (std::uint64_t{1} << 32) | 1);
      const Integer b((Random64() >> 32) | (std::uint64_t{1} << 31) | 1);
      Integer product;
      mpz_mul(product.get(), a.get(), b.get());
      if (mpz_sizeinbase(product.get(), 2) != 65) continue;
      if (static_cast<int>(mpz_tstbit(product.get(), 1)) != parity) continue;
      AddWithEverySign('*', a, -20, b, -40, "product");
      break;
    }
  }
}

// Products of full 64-bit significands A * B whose low 64 bits are 2^63 + d for a small odd d:
// just above or below halfway, by d / 2^64 of an ulp.
void MakeNearlyTiedProducts() {
  Integer two64;
  mpz_ui_pow_ui(two64.get(), 2, 64);
  for (const long d : {3L, -5L}) {
    for (;;) {
      const Integer a(RandomSignificand() | 1);
      Integer inverse, b, target, product;
      mpz_invert(inverse.get(), a.get(), two64.get());
      mpz_ui_pow_ui(target.get(), 2, 63);
      AddSmall(target, d);
      mpz_mul(b.get(), inverse.get(), target.get());
      mpz_mod(b.get(), b.get(), two64.get());
      if (mpz_sizeinbase(b.get(), 2) != 64) continue;
      mpz_mul(product.get(), a.get(), b.get());
      if (mpz_sizeinbase(product.get(), 2) != 128) continue;
      AddWithEverySign('*', a, -63, b, -60, "product");
      break;
    }
  }
}

// Quotients A / B whose exact value is Q + 1/2 + r / (2B) in units of the result's last place:
// 2^65 A = (2Q + 1) B + r, with 2Q + 1 = -r / B modulo 2^65.
void MakeQuotients() {
  Integer two65;
  mpz_ui_pow_ui(two65.get(), 2, 65);
  for (const long r : {1L, -1L, 3L, -7L}) {
    for (;;) {
      const Integer b(RandomSignificand() | 1);
      Integer inverse, odd, numerator, a;
      mpz_invert(inverse.get(), b.get(), two65.get());
      mpz_mul_si(odd.get(), inverse.get(), -r);
      mpz_mod(odd.get(), odd.get(), two65.get());  // 2Q + 1
      if (mpz_sizeinbase(odd.get(), 2) != 65) continue;
      mpz_mul(numerator.get(), odd.get(), b.get());
      AddSmall(numerator, r);
      mpz_tdiv_q_2exp(a.get(), numerator.get(), 65);
      if (mpz_sizeinbase(a.get(), 2) != 64) continue;
      AddWithEverySign('/', a, -40, b, -66, "quotient");
      break;
    }
  }
}

// Sums and differences of a random A and half an ulp of it, exactly or with a tail beyond the
// 113 bits of binary128: B = 2^-64 (1 + s 2^-k).
void MakeSums() {
  for (const int tail : {0, 1, -1}) {
    const Integer a(RandomSignificand());
    Integer b;
    mpz_ui_pow_ui(b.get(), 2, 63);
    if (tail > 0) mpz_add_ui(b.get(), b.get(), 1u << 8);
    if (tail < 0) mpz_sub_ui(b.get(), b.get(), 1u << 8);
    Real x(kExtendedBits), y(kExtendedBits);
    SetScaled(x, a.get(), -63);
    SetScaled(y, b.get(), -127);
    WithEverySign(x, y, [&](const Real& sx, const Real& sy) {
      AddArithmetic('+', sx, sy, "sum");
      AddArithmetic('-', sx, sy, "difference");
    });
  }
}

// Square roots of (S^2 + r) / 2^66 for an odd S of 65 bits with S^2 = -r modulo 2^66: the root
// is S / 2^33 + r / 2^34 / S, just off the halfway point S / 2^33.
void MakeRoots() {
  Integer two66;
  mpz_ui_pow_ui(two66.get(), 2, 66);
  for (const long r : {-1L, 7L, -9L, 15L}) {
    Integer c, x, square;
    mpz_set_si(c.get(), -r);
    mpz_mod(c.get(), c.get(), two66.get());
    // Hensel's lifting of the square root of c (c = 1 modulo 8) from 2^3 up to 2^66.
    mpz_set_ui(x.get(), 1);
    for (unsigned long j = 3; j < 66; ++j) {
      mpz_mul(square.get(), x.get(), x.get());
      mpz_sub(square.get(), square.get(), c.get());
      if (mpz_tstbit(square.get(), j) != 0) {
        Integer bit;
        mpz_ui_pow_ui(bit.get(), 2, j - 1);
        mpz_add(x.get(), x.get(), bit.get());
      }
    }
    mpz_mod(x.get(), x.get(), two66.get());
    if (mpz_sizeinbase(x.get(), 2) > 65) mpz_sub(x.get(), two66.get(), x.get());
    if (mpz_sizeinbase(x.get(), 2) < 65) {
      Integer two65;
      mpz_ui_pow_ui(two65.get(), 2, 65);
      mpz_sub(x.get(), two65.get(), x.get());
    }
    Integer a;
    mpz_mul(a.get(), x.get(), x.get());
    AddSmall(a, r);
    mpz_tdiv_q_2exp(a.get(), a.get(), 66);
    Real value(kExtendedBits), zero(kExtendedBits);
    SetScaled(value, a.get(), -62);
    mpfr_set_zero(zero.get(), 1);
    AddArithmetic('r', value, zero, "square root");
  }
}

// How far the exact value lies from the nearest point halfway between two 64-bit values, in
// ulps (0 to 0.5).
double DistanceFromTie(const Real& exact) {
  Real kept(kExtendedBits), rest(1024);
  mpfr_set(kept.get(), exact.get(), MPFR_RNDZ);
  mpfr_sub(rest.get(), exact.get(), kept.get(), MPFR_RNDN);
  mpfr_abs(rest.get(), rest.get(), MPFR_RNDN);
  mpfr_mul_2si(rest.get(), rest.get(), kExtendedBits - mpfr_get_exp(kept.get()), MPFR_RNDN);
  return std::fabs(mpfr_get_d(rest.get(), MPFR_RNDN) - 0.5);
}

// A float in [2^low, 2^high), its significand random.
float RandomFloat(int low, int high) {
  const auto significand = static_cast<float>(Random64() >> 40) / 16777216.0f;  // [0, 1)
  const int exponent = low + static_cast<int>(Random64() % static_cast<std::uint64_t>(high - low));
  return std::ldexp(1.0f + significand, exponent);
}

std::vector<std::string> exp_rows;
std::vector<std::string> stored_rows;

// exp(e) to 64 bits, for an argument whose exponential is at least `margin` ulps from a tie
// (an exponential that errs by less than that still gives the same 64 bits); false if it is
// closer.
bool Exponential(Real& out, float e, double margin) {
  Real exact(1024), argument(kFloatBits);
  mpfr_set_flt(argument.get(), e, MPFR_RNDN);
  mpfr_exp(exact.get(), argument.get(), MPFR_RNDN);
  Round(out, exact, kExtendedBits);
  return DistanceFromTie(exact) >= margin;
}

std::string FloatLiteral(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%aL", static_cast<double>(v));
  return text;
}

std::string FloatBits(const Real& v) {
  const float f = mpfr_get_flt(v.get(), MPFR_RNDN);
  std::uint32_t bits = 0;
  std::memcpy(&bits, &f, sizeof bits);
  char text[16];
  std::snprintf(text, sizeof text, "0x%08Xu", bits);
  return text;
}

// The exponential of arguments over the densities' range and a little above 0.
void MakeExponentials() {
  for (int k = 0; k < 24; ++k) {
    const float e = k < 20 ? -RandomFloat(-10, 7) : RandomFloat(-3, 3);
    Real value(kExtendedBits);
    Exponential(value, e, 0.0);
    exp_rows.push_back("    {" + FloatLiteral(e) + ", " + Literal(value) + "},");
  }
}

// c * exp(e) stored as a float, for factors c within two ulps either side of the one that puts
// the product on a point H halfway between two floats: the 64-bit product lands on H, just
// above or just below it, and only the extended-precision value tells which float it stores as.
void MakeScaledExponentials() {
  for (int k = 0; k < 6; ++k) {
    float e = 0.0f;
    Real power(kExtendedBits);
    do {
      e = -RandomFloat(-8, 7);
    } while (!Exponential(power, e, 0.25));
    const float f = RandomFloat(-30, 5);
    Real halfway(kExtendedBits), c(kExtendedBits), product(1024), stored(kExtendedBits),
        rounded(kFloatBits);
    mpfr_set_flt(halfway.get(), f, MPFR_RNDN);
    mpfr_set_flt(stored.get(), std::nextafter(f, INFINITY), MPFR_RNDN);
    mpfr_add(halfway.get(), halfway.get(), stored.get(), MPFR_RNDN);
    mpfr_div_2ui(halfway.get(), halfway.get(), 1, MPFR_RNDN);  // exact: 25 bits
    mpfr_div(c.get(), halfway.get(), power.get(), MPFR_RNDN);
    mpfr_nextbelow(c.get());
    mpfr_nextbelow(c.get());
    for (int step = -2; step <= 2; ++step, mpfr_nextabove(c.get())) {
      mpfr_mul(product.get(), c.get(), power.get(), MPFR_RNDN);  // exact
      Round(stored, product, kExtendedBits);
      Round(rounded, stored, kFloatBits);
      stored_rows.push_back("    {'e', " + Literal(c) + ", " + FloatLiteral(e) + ", " +
                            FloatBits(rounded) + ", \"c exp(e) near a float tie, step " +
                            std::to_string(step) + "\"},");
    }
  }
}

// -(d * d) / 2 / a / a stored as a float, rounded to 64 bits after each division as the model
// computes it: exactly on a tie between two floats (d = a m for an odd m of 13 bits, whose
// square has 25), and at random offsets and scales.
void MakeGaussExponents() {
  const auto add = [](float d, float a, const char* what) {
    Real x(kExtendedBits), y(kExtendedBits), q(kExtendedBits), rounded(kFloatBits);
    mpfr_set_flt(x.get(), d, MPFR_RNDN);
    mpfr_set_flt(y.get(), a, MPFR_RNDN);
    mpfr_mul(q.get(), x.get(), x.get(), MPFR_RNDN);  // exact: 48 bits
    mpfr_neg(q.get(), q.get(), MPFR_RNDN);
    mpfr_div_2ui(q.get(), q.get(), 1, MPFR_RNDN);
    mpfr_div(q.get(), q.get(), y.get(), MPFR_RNDN);
    mpfr_div(q.get(), q.get(), y.get(), MPFR_RNDN);
    Round(rounded, q, kFloatBits);
    stored_rows.push_back("    {'g', " + FloatLiteral(d) + ", " + FloatLiteral(a) + ", " +
                          FloatBits(rounded) + ", \"" + what + "\"},");
  };
  for (const float a : {3.0f, 5.0f, 0.75f, 7.0f}) {
    for (const float m : {4097.0f, 5001.0f}) add(a * m, a, "a tie between two floats");
  }
  for (int k = 0; k < 16; ++k) {
    const float a = RandomFloat(-7, 7);
    const float d = (static_cast<float>(Random64() >> 40) / 16777216.0f * 12.0f - 6.0f) * a;
    add(d, a, "random");
  }
}

// The whole file.
std::string CasesFile() {
  MakeTiedProducts();
  MakeNearlyTiedProducts();
  MakeQuotients();
  MakeSums();
  MakeRoots();
  MakeExponentials();
  MakeScaledExponentials();
  MakeGaussExponents();
  std::string text = "// Written by make_extended_cases.cpp; do not edit.\n";
  const auto append = [&text](const char* declaration, const std::vector<std::string>& rows) {
    text += "inline const " + std::string(declaration) + "[] = {\n";
    for (const std::string& row : rows) text += row + "\n";
    text += "};\n";
  };
  append("TArithmeticCase kArithmeticCases", arithmetic_rows);
  append("TExpCase kExpCases", exp_rows);
  append("TStoredCase kStoredCases", stored_rows);
  return text;
}

std::string FileText(const char* path) {
  std::string text;
  if (std::FILE* file = std::fopen(path, "rb")) {
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
      text.append(buffer, got);
    }
    std::fclose(file);
  }
  return text;
}

}  // namespace

// With a path: checks that the file holds exactly what this writes.
int main(int argc, char** argv) {
  const std::string text = CasesFile();
  if (argc == 2) {
    if (FileText(argv[1]) == text) return 0;
    std::fprintf(stderr, "%s is not what %s writes: run it and commit its output there\n", argv[1],
                 argv[0]);
    return 1;
  }
  std::fwrite(text.data(), 1, text.size(), stdout);
  return 0;
}
