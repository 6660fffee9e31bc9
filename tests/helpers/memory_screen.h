// A test on a fresh in-memory 640x480 screen: graphics started on it before each test and closed
// after, so that no test sees another's screen or drawing state.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "graph/graph.h"

class MemoryScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    graph::SetDisplay(&display_);
    std::int16_t driver = graph::VGA;
    std::int16_t mode = graph::VGAHi;
    graph::InitGraph(driver, mode, "");
    ASSERT_EQ(graph::GraphResult(), graph::grOk);
  }
  void TearDown() override {
    graph::CloseGraph();
    graph::SetDisplay(nullptr);
  }

  graph::Surface& screen() { return display_.surface(); }

 private:
  graph::MemoryDisplay display_;
};
