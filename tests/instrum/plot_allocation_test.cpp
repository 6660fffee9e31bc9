// The plots take no memory: counts the allocations made while both are drawn, for tables of the
// scenario's size and of the largest size, in the scenario's windows and in windows as wide as
// the screen, which take the most steps.
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include "helpers/allocation_counter.h"
#include "plot_fixture.h"

namespace plot_test {
namespace {

std::vector<float> Spread(std::size_t count) {
  std::mt19937 random(5u);
  std::uniform_real_distribution<float> value(500.0f, 600.0f);
  std::vector<float> values(count);
  for (float& v : values) v = value(random);
  return values;
}

class PlotAllocation : public PlotTest {
 protected:
  // The pixels in the graph colour inside the frame.
  int GraphPixelsIn(const TRect& frame) {
    int pixels = 0;
    for (int y = frame.T; y <= frame.B; ++y) {
      for (int x = frame.L; x <= frame.R; ++x) pixels += At(x, y) == kGraph;
    }
    return pixels;
  }
};

TEST_F(PlotAllocation, DrawingBothPlotsAllocatesNothing) {
  struct AllocationCase {
    const char* what;
    std::size_t entries;
    TInstrumentWindow lawWindow, histogramWindow;
  };
  constexpr TInstrumentWindow kUpperHalf{0.0f, 0.0f, 1.0f, 0.45f};
  constexpr TInstrumentWindow kLowerHalf{0.0f, 0.5f, 1.0f, 0.45f};
  const AllocationCase cases[] = {
      {"2,000 entries, the scenario's windows", 2000, kTopLeft, kBelowTopLeft},
      {"16,380 entries, the scenario's windows", 16380, kTopLeft, kBelowTopLeft},
      {"2,000 entries, full-width windows", 2000, kUpperHalf, kLowerHalf},
      {"16,380 entries, full-width windows", 16380, kUpperHalf, kLowerHalf},
  };
  for (const AllocationCase& c : cases) {
    SCOPED_TRACE(c.what);
    screen().Clear(kUntouched);
    const PInstrument inst = MakeInstrument(Spread(c.entries), c.lawWindow);
    const std::size_t before = allocation_counter::Allocations();
    inst->ShowDistributeLaw();
    inst->SetInstrumentWindow(c.histogramWindow);
    inst->ShowDistributeFunction();
    EXPECT_EQ(allocation_counter::Allocations(), before);
    // Both curves were drawn: the plots did their whole work.
    EXPECT_GT(GraphPixelsIn(RectOf(inst->Frame())), 0);
    inst->SetInstrumentWindow(c.lawWindow);
    EXPECT_GT(GraphPixelsIn(RectOf(inst->Frame())), 0);
  }
}

}  // namespace
}  // namespace plot_test
