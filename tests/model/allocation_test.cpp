// A generation takes no memory: counts the allocations made while one runs.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <new>

#include "instrum/instrum.h"
#include "model_fixture.h"

namespace {

std::size_t allocations = 0;

}  // namespace

// This replaces the global operator for the whole program. A request for zero bytes takes one,
// since malloc(0) may return null, which would look like a failure here.
void* operator new(std::size_t size) {
  ++allocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

void operator delete(void* p) noexcept {
  std::free(p);
}

void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

namespace {

using namespace instrum;

class Allocation : public model_test::ModelTest {};

TEST_F(Allocation, AGenerationAllocatesNothing) {
  const PInstrument p = model_test::WithLaw(dftGauss);
  p->SetGaussCenterValue(560.0f);
  p->SetGaussSigma(20.0f);
  p->SetMinValue(0.0f);
  p->SetMaxValue(1000.0f);
  // The count is read after the instrument is created and set up, so that only the series itself
  // is measured.
  const std::size_t before = allocations;
  p->DoMeasurementsSeries();
  EXPECT_EQ(allocations, before);
  EXPECT_GT(p->GetMeasure(2000), 0.0f);
}

}  // namespace
