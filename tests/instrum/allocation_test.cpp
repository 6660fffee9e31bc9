// A generation takes no memory: counts the allocations made while one runs.
#include <gtest/gtest.h>

#include <cstddef>

#include "helpers/allocation_counter.h"
#include "instrum/instrum.h"
#include "model_fixture.h"

namespace {

using namespace instrum;

class Allocation : public model_test::ModelTest {};

TEST_F(Allocation, AGenerationAllocatesNothing) {
  const PInstrument p = model_test::WithLaw(dftGauss);
  p->SetGaussCenterValue(560.0f);
  p->SetGaussSigma(20.0f);
  p->SetMinValue(0.0f);
  p->SetMaxValue(1000.0f);
  const std::size_t before = allocation_counter::Allocations();
  p->DoMeasurementsSeries();
  EXPECT_EQ(allocation_counter::Allocations(), before);
  EXPECT_GT(p->GetMeasure(2000), 0.0f);
}

}  // namespace
