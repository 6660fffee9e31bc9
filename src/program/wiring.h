// Where a backend meets the layers below it, for every entry point: the graphics library opens its
// screen on the backend's display, the speaker sounds on its audio sink, and the wait service
// passes its time with the backend's sleeper.
#pragma once

#include "devices/devices.h"
#include "platform/ports.h"

namespace program {

// `backend` nullptr: no display, so that InitGraph fails, and silence. `sleeper` nullptr: the
// wait service sleeps the thread.
void WireBackend(devices::Backend* backend, bios::TSleeper sleeper = nullptr);

}  // namespace program
