/*
 * Registers the driver before InitGraph asks for it, then lets GraphResult decide: a result other
 * than grOk writes the message and returns false.
 */
#include "program/startup.h"

#include <cstdint>

#include "graph/graph.h"
#include "platform/console.h"

namespace program {

bool VgaStartup() {
  graph::RegisterDriver(graph::EgaVgaDriver);
  std::int16_t GraphDriver = graph::VGA;
  std::int16_t GraphMode = graph::VGAHi;
  graph::InitGraph(GraphDriver, GraphMode, "");
  if (graph::GraphResult() == graph::grOk) return true;
  console::Write("  Sorry, VGA or SVGA support only...\n");
  return false;
}

}  // namespace program
