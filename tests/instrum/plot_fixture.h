// Instruments with exact tables drawn on an in-memory screen, and what the tests read back.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "graph/graph.h"
#include "helpers/memory_screen.h"
#include "instrum/instrum.h"
#include "support/heap.h"

namespace plot_test {

using instrum::PInstrument;
using instrum::TInstrument;
using instrum::TInstrumentWindow;

inline constexpr std::uint16_t kGraph = graph::Yellow;
inline constexpr std::uint16_t kBorder = graph::Blue;
inline constexpr std::uint16_t kBack = graph::Black;
// What the screen holds before a plot, so that every pixel a plot sets shows.
inline constexpr std::uint8_t kUntouched = graph::Magenta;

inline constexpr TInstrumentWindow kTopLeft{0.0f, 0.0f, 0.25f, 0.12f};
inline constexpr TInstrumentWindow kBelowTopLeft{0.0f, 0.15f, 0.25f, 0.12f};

// The largest free block that Init sees while it builds a table of an exact size.
inline std::size_t gFreeBytes = 0;
inline std::size_t FreeBytes() {
  return gFreeBytes;
}

// An instrument whose table holds exactly `values`, in the test colours and window.
inline PInstrument MakeInstrument(const std::vector<float>& values,
                                  TInstrumentWindow window = kTopLeft) {
  gFreeBytes = values.empty() ? 3 : values.size() * sizeof(float);
  support::SetLargestFreeBlockSource(FreeBytes);
  PInstrument inst = TInstrument::Init(TInstrument::MaxCount, "plot");
  support::SetLargestFreeBlockSource(nullptr);
  EXPECT_EQ(static_cast<std::size_t>(inst->GetMeasurementCount()), values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    inst->SetMeasure(static_cast<std::uint16_t>(i + 1), values[i]);
  }
  inst->SetGraphColor(kGraph);
  inst->SetBorderColor(kBorder);
  inst->SetInstrumentWindow(window);
  return inst;
}

struct TRect {
  int L, T, R, B;
  bool Contains(int x, int y) const { return x >= L && x <= R && y >= T && y <= B; }
  bool operator==(const TRect&) const = default;
};

inline TRect RectOf(const TInstrument::TFrame& f) {
  return TRect{f.L, f.T, f.R, f.B};
}

class PlotTest : public MemoryScreenTest {
 protected:
  void SetUp() override {
    MemoryScreenTest::SetUp();
    screen().Clear(kUntouched);
  }

  std::uint8_t At(int x, int y) { return screen().At(x, y); }

  // The rows of column x in the graph colour.
  std::vector<int> GraphRows(int x) {
    std::vector<int> rows;
    for (int y = 0; y < graph::kScreenHeight; ++y) {
      if (At(x, y) == kGraph) rows.push_back(y);
    }
    return rows;
  }

  // The smallest rectangle holding every pixel of the graph colour; L > R when there is none.
  TRect GraphBounds() {
    TRect r{graph::kScreenWidth, graph::kScreenHeight, -1, -1};
    for (int y = 0; y < graph::kScreenHeight; ++y) {
      for (int x = 0; x < graph::kScreenWidth; ++x) {
        if (At(x, y) != kGraph) continue;
        r = TRect{std::min(r.L, x), std::min(r.T, y), std::max(r.R, x), std::max(r.B, y)};
      }
    }
    return r;
  }

  // The frame is outlined in the border colour, which the curve may cover where the drawable
  // area reaches the frame's right edge; inside it there is background and curve only, and
  // everything outside it is as it was before the plot.
  void ExpectPaintedWindow(const TRect& frame) {
    int outsideChanged = 0, badOutline = 0, badInside = 0;
    for (int y = 0; y < graph::kScreenHeight; ++y) {
      for (int x = 0; x < graph::kScreenWidth; ++x) {
        const std::uint8_t c = At(x, y);
        if (!frame.Contains(x, y)) {
          outsideChanged += c != kUntouched;
        } else if (x == frame.L || x == frame.R || y == frame.T || y == frame.B) {
          badOutline += c != kBorder && c != kGraph;
        } else {
          badInside += c != kBack && c != kGraph;
        }
      }
    }
    EXPECT_EQ(outsideChanged, 0);
    EXPECT_EQ(badOutline, 0);
    EXPECT_EQ(badInside, 0);
  }
};

}  // namespace plot_test
