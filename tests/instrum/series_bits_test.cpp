// Whole series, bit for bit: each row is a law of the demonstration at one clock reading, and the
// digest of its 2,000 stored singles as the x86-64 build computes it. Where long double is not the
// 80-bit format, a single value that rounds the other way changes the digest.
#include <gtest/gtest.h>

#include <cstdint>

#include "instrum/instrum.h"
#include "model_fixture.h"

namespace {

using instrum::PInstrument;
using model_test::Bits;

// FNV-1a over the bit patterns of entries 1 to N.
std::uint64_t Digest(const instrum::TInstrument& p) {
  std::uint64_t h = 0xcbf29ce484222325u;
  for (int j = 1; j <= p.GetMeasurementCount(); ++j) {
    const std::uint32_t bits = Bits(p.GetMeasure(static_cast<std::uint16_t>(j)));
    for (int shift = 0; shift < 32; shift += 8) {
      h = (h ^ ((bits >> shift) & 0xFFu)) * 0x100000001b3u;
    }
  }
  return h;
}

class SeriesBits : public model_test::ModelTest {};

TEST_F(SeriesBits, TheDemonstrationsLawsGiveTheRecordedSeries) {
  struct TCase {
    support::TTimeOfDay clock;
    std::uint64_t arcsine, wide_normal, narrow_normal;
  };
  const TCase cases[] = {
      {{12, 34, 56, 78}, 0xf51e36f731287818u, 0x643c219cf69c718eu, 0xce4b916c3844afabu},
      {{0, 0, 0, 0}, 0x12089ba085f0f4adu, 0x6e239c1b502c2e35u, 0x7e13c228654a7b81u},
      {{23, 59, 59, 99}, 0x0166de3044310f50u, 0x120367393304c2e7u, 0xccd754610bb5bf0du},
      {{7, 13, 29, 37}, 0xc5c10922362f1a7au, 0xdf4b2b2d625a89bfu, 0x6bd308db6d5b0651u},
      {{14, 26, 58, 74}, 0x9958a0f1272c513au, 0xf1f39036fd7f6468u, 0x7d53bc8f8914c647u},
      {{21, 39, 27, 11}, 0x2198a2a7c8f026d7u, 0x338ca58f36b6b3ecu, 0x6a21f6c46984c298u},
      {{4, 52, 56, 48}, 0x8cfcb0461b04dfbdu, 0xb91a6b590c1543dau, 0x41324793d314a620u},
      {{11, 5, 25, 85}, 0x75f9351b19c76ad1u, 0xb28d5b14f02ac7e9u, 0xc5eb741da375c845u},
      {{18, 18, 54, 22}, 0xac9f3876fbff03c1u, 0x6d6061cdd8f26464u, 0xbdb89564bae27ffbu},
      {{1, 31, 23, 59}, 0x3035ec2dde79702fu, 0x9b12e08419509435u, 0x458cdb5c25d7c4f6u},
      {{8, 44, 52, 96}, 0xa9f58731bf3527e8u, 0x9f1fed53787d1ab3u, 0xe6517f7069b831a8u},
      {{15, 57, 21, 33}, 0x6a0d9328dd0321d6u, 0xaf3a7fe951e81e49u, 0xf90511df2a15e374u},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << int{c.clock.Hours} << ":" << int{c.clock.Minutes} << ":"
                                    << int{c.clock.Seconds} << "." << int{c.clock.Hundredths});
    clock_reading = c.clock;
    PInstrument arcsine = model_test::WithRange(model_test::Harmonic(40.0f, 360.0f), 0.0f, 2000.0f);
    PInstrument wide = model_test::WithRange(model_test::Gauss(20.0f, 560.0f), 0.0f, 1000.0f);
    PInstrument narrow = model_test::WithRange(model_test::Gauss(2.0f, 10.0f), 0.0f, 150.0f);
    arcsine->DoMeasurementsSeries();
    wide->DoMeasurementsSeries();
    narrow->DoMeasurementsSeries();
    EXPECT_EQ(Digest(*arcsine), c.arcsine);
    EXPECT_EQ(Digest(*wide), c.wide_normal);
    EXPECT_EQ(Digest(*narrow), c.narrow_normal);
  }
}

}  // namespace
