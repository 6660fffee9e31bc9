// Shared pieces of the model tests: bit patterns, a fixed clock, small tables.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

#include "instrum/instrum.h"
#include "support/bit_cast.h"
#include "support/heap.h"
#include "support/random.h"

namespace model_test {

inline std::uint32_t Bits(float v) {
  return support::BitCast<std::uint32_t>(v);
}

inline float FromBits(std::uint32_t bits) {
  return support::BitCast<float>(bits);
}

// A 2,000-entry instrument under `law`, with no parameter or bound given yet.
inline instrum::PInstrument WithLaw(instrum::TDistributeFunctionType law) {
  instrum::PInstrument p = instrum::TInstrument::Init(2000, "x");
  p->SetDistributeFunctionType(law);
  return p;
}

inline instrum::PInstrument Gauss(float sigma, float centre) {
  instrum::PInstrument p = WithLaw(instrum::dftGauss);
  p->SetGaussSigma(sigma);
  p->SetGaussCenterValue(centre);
  return p;
}

inline instrum::PInstrument Harmonic(float deflection, float centre) {
  instrum::PInstrument p = WithLaw(instrum::dftHarmonic);
  p->SetHarmonicCenterValue(centre);
  p->SetHarmonicDeflection(deflection);
  return p;
}

inline instrum::PInstrument Relay(float sigma) {
  instrum::PInstrument p = WithLaw(instrum::dftRelay);
  p->SetRelayLightSpeed(sigma);
  return p;
}

inline instrum::PInstrument Maxwell(float a) {
  instrum::PInstrument p = WithLaw(instrum::dftMaxwell);
  p->SetMaxwellLightSpeed(a);
  return p;
}

// The instrument with both bounds of its value range given.
inline instrum::PInstrument WithRange(instrum::PInstrument p, float lo, float hi) {
  p->SetMinValue(lo);
  p->SetMaxValue(hi);
  return p;
}

// The largest free block that the heap query reports to the next construction.
inline std::size_t free_block_bytes = SIZE_MAX;
inline std::size_t FreeBlock() {
  return free_block_bytes;
}

// Every model test starts from a fixed clock (00:00:00.00 unless a test changes it), an unlimited
// heap and RandSeed 0, and leaves the process-wide sources as it found them.
class ModelTest : public testing::Test {
 protected:
  static inline support::TTimeOfDay clock_reading{};
  static support::TTimeOfDay FixedClock() { return clock_reading; }

  void SetUp() override {
    clock_reading = {};
    support::SetClockSource(FixedClock);
    support::RandSeed = 0;
  }
  void TearDown() override {
    support::SetClockSource(nullptr);
    support::SetLargestFreeBlockSource(nullptr);
  }

  // The state after `draws` draws from the seed of the current clock reading. RandSeed keeps its
  // value, so that a check may compare it with the result in one expression.
  static std::uint32_t SeedAfter(std::uint64_t draws) {
    const std::uint32_t current = support::RandSeed;
    support::SeedFromClock();
    support::SkipDraws(draws);
    const std::uint32_t after = support::RandSeed;
    support::RandSeed = current;
    return after;
  }
  // The seed that a generation starts from under the current clock reading.
  static std::uint32_t ClockSeed() { return SeedAfter(0); }

  // An instrument whose table holds exactly `count` entries (counts below 10 included), obtained
  // by limiting the free memory that its construction sees.
  static instrum::PInstrument WithEntries(std::uint16_t count) {
    free_block_bytes = std::size_t{count} * sizeof(float);
    support::SetLargestFreeBlockSource(FreeBlock);
    instrum::PInstrument p = instrum::TInstrument::Init(2000, "test");
    support::SetLargestFreeBlockSource(nullptr);
    return p;
  }
};

}  // namespace model_test
