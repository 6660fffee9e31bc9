/*
 * Sets sleeper, display and audio sink in one call; a null backend sets the last two to null.
 */
#include "program/wiring.h"

#include "graph/graph.h"

namespace program {

void WireBackend(devices::Backend* backend, bios::TSleeper sleeper) {
  bios::SetSleeper(sleeper);
  graph::SetDisplay(backend != nullptr ? &backend->display() : nullptr);
  platform::SetAudioSink(backend != nullptr ? backend->audio() : nullptr);
}

}  // namespace program
