// A seam for test builds: the scenario passes each basic series' first measurement through
// AfterSeries right after the series is generated and stores what comes back. The program links
// the definition that gives the value back unchanged; the tests' probe builds link definitions
// that raise an arithmetic fault or a Ctrl-C at this point instead.
#pragma once

#include "instrum/instrum.h"

namespace program {

instrum::TInstrumFloat AfterSeries(instrum::TInstrumFloat first);

}  // namespace program
