// Every slot of a table is written by each generation, in both schemes, for every law and for
// tables from one entry to 16,000: a generation's result does not depend on what the table held
// before it, and no slot keeps a value from before.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "instrum/theory.h"
#include "model_fixture.h"
#include "support/random.h"

namespace {

using enum instrum::TDistributeFunctionType;
using model_test::Bits;

constexpr std::array<std::uint16_t, 5> kCounts{1, 10, 100, 2000, 16000};
// Two values that no generation below can write: one above every range, and 0, which is what a
// fresh table holds.
constexpr float kAboveEveryRange = 1.0e30f;
constexpr float kFresh = 0.0f;

enum class TScheme { kStratified, kIndependent };

// A diameter-like and a thickness-like law of each type, as explore makes them.
std::vector<theory::TLaw> Laws() {
  std::vector<theory::TLaw> laws;
  for (const auto type : {dftGauss, dftRelay, dftMaxwell, dftHarmonic, dftSmooth, dftUser}) {
    laws.push_back(theory::LawWith(type, 560.0, 20.0));
    laws.push_back(theory::LawWith(type, 10.0, 2.0));
  }
  return laws;
}

class EverySlot : public model_test::ModelTest {
 protected:
  // A table of `count` entries under `law`, over five deviations either side of its mean within
  // its support and above 0, every entry holding `before`.
  static instrum::PInstrument Table(const theory::TLaw& law, std::uint16_t count, float before) {
    // Init takes a count below 10 for ten times as many; a short heap gives the exact count.
    instrum::PInstrument p =
        count < 10 ? WithEntries(count) : instrum::TInstrument::Init(count, "x");
    theory::GiveLaw(*p, law);
    const theory::TSupport support = theory::Support(law);
    const double mean = theory::Mean(law);
    const double sigma = theory::Sigma(law);
    p->SetMinValue(static_cast<float>(std::max({0.0, support.Lower, mean - 5.0 * sigma})));
    p->SetMaxValue(static_cast<float>(std::min(support.Upper, mean + 5.0 * sigma)));
    for (std::uint16_t j = 1; j <= count; ++j) p->SetMeasure(j, before);
    return p;
  }
  // The table after a generation from the clock's seed.
  static std::vector<float> Generated(const theory::TLaw& law, std::uint16_t count, float before,
                                      TScheme scheme) {
    const instrum::PInstrument p = Table(law, count, before);
    if (scheme == TScheme::kStratified) {
      p->DoMeasurementsSeries();
    } else {
      support::SeedFromClock();
      theory::DrawIndependent(*p, law);
    }
    const std::span<const float> values = p->Measures();
    return {values.begin(), values.end()};
  }
};

TEST_F(EverySlot, AGenerationWritesEverySlotWhateverTheTableHeld) {
  clock_reading = {12, 34, 56, 78};
  for (const theory::TLaw& law : Laws()) {
    for (const std::uint16_t count : kCounts) {
      for (const TScheme scheme : {TScheme::kStratified, TScheme::kIndependent}) {
        SCOPED_TRACE(testing::Message()
                     << "law " << static_cast<int>(law.Type) << " (" << law.A << ", " << law.B
                     << "), N = " << count
                     << (scheme == TScheme::kStratified ? ", stratified" : ", independent"));
        const std::vector<float> over_marks = Generated(law, count, kAboveEveryRange, scheme);
        const std::vector<float> over_fresh = Generated(law, count, kFresh, scheme);
        ASSERT_EQ(over_marks.size(), count);
        ASSERT_EQ(over_fresh.size(), count);
        const auto kept = std::mismatch(over_marks.begin(), over_marks.end(), over_fresh.begin(),
                                        [](float a, float b) { return Bits(a) == Bits(b); });
        EXPECT_TRUE(kept.first == over_marks.end())
            << "slot " << kept.first - over_marks.begin() + 1
            << " kept what the table held: " << *kept.first << " over marks, " << *kept.second
            << " over a fresh table";
      }
    }
  }
}

}  // namespace
