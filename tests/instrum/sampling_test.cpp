// The demonstration's stratified series against independent draws from the same laws, by the
// Kolmogorov distance of each series from its law, over several clock readings.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "instrum/theory.h"
#include "support/random.h"

namespace {

using theory::TDistribution;
using theory::TLaw;

support::TTimeOfDay reading{};

support::TTimeOfDay Reading() {
  return reading;
}

struct TQuantity {
  const char* name;
  TLaw law;
  float max_value;
};

const std::vector<TQuantity> kBaseQuantities{
    {"diameter 1 (arcsine 360, 40)", {instrum::dftHarmonic, 40.0, 360.0}, 2000.0f},
    {"diameter 2 (normal 560, 20)", {instrum::dftGauss, 20.0, 560.0}, 1000.0f},
    {"thickness (normal 10, 2)", {instrum::dftGauss, 2.0, 10.0}, 150.0f},
};

const std::vector<support::TTimeOfDay> kReadings{
    {12, 34, 56, 78}, {0, 0, 0, 0}, {7, 8, 9, 10}, {23, 59, 59, 99}, {15, 30, 1, 2}};

instrum::PInstrument Stratified(const TQuantity& q) {
  instrum::PInstrument p = instrum::TInstrument::Init(2000, "x");
  p->SetDistributeFunctionType(q.law.Type);
  if (q.law.Type == instrum::dftHarmonic) {
    p->SetHarmonicCenterValue(static_cast<float>(q.law.B));
    p->SetHarmonicDeflection(static_cast<float>(q.law.A));
  } else {
    p->SetGaussCenterValue(static_cast<float>(q.law.B));
    p->SetGaussSigma(static_cast<float>(q.law.A));
  }
  p->SetMinValue(0.0f);
  p->SetMaxValue(q.max_value);
  p->DoMeasurementsSeries();
  return p;
}

struct TDistances {
  double stratified, independent;
};

TDistances Distances(const TQuantity& q, support::TTimeOfDay at) {
  reading = at;
  support::SetClockSource(Reading);
  const TDistribution law = TDistribution::Of(q.law);
  const instrum::PInstrument stratified = Stratified(q);
  instrum::PInstrument independent = instrum::TInstrument::Init(2000, "x");
  theory::DrawIndependent(*independent, q.law);
  support::SetClockSource(nullptr);
  return {theory::KolmogorovDistance(stratified->Measures(), law),
          theory::KolmogorovDistance(independent->Measures(), law)};
}

// Independent draws of 2,000 lie at a distance of about 0.87 / sqrt(2000) = 0.019 from their
// law. The normal series, whose intervals get their expected counts, stay far closer. The
// arcsine series does not: the trapezoid rule takes the density at the interval ends, which is 0
// at the law's edges, so the edge intervals get a quarter of their probability and the rest is
// spread uniformly over the occupied span; that shortfall is the distance, about 0.05.
TEST(Sampling, StratifiedSeriesAgainstIndependentDraws) {
  for (const TQuantity& q : kBaseQuantities) {
    for (const support::TTimeOfDay& at : kReadings) {
      SCOPED_TRACE(q.name);
      SCOPED_TRACE(testing::Message() << int{at.Hours} << ":" << int{at.Minutes} << ":"
                                      << int{at.Seconds} << "." << int{at.Hundredths});
      const TDistances d = Distances(q, at);
      std::printf("%-30s %02d:%02d:%02d.%02d  stratified D = %.5f  independent D = %.5f\n", q.name,
                  at.Hours, at.Minutes, at.Seconds, at.Hundredths, d.stratified, d.independent);
      EXPECT_GT(d.independent, 0.005);
      EXPECT_LT(d.independent, 0.05);
      if (q.law.Type == instrum::dftHarmonic) {
        EXPECT_GT(d.stratified, 0.04);
        EXPECT_LT(d.stratified, 0.06);
      } else {
        EXPECT_LT(d.stratified, d.independent / 2.0);
        EXPECT_LT(d.stratified, 0.006);
      }
    }
  }
}

}  // namespace
