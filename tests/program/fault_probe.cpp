// The program's series hook for the probe builds: what MEASDEMO_PROBE names happens in the
// scenario's own arithmetic: the arithmetic fault of that runtime error number, or (255) a Ctrl-C
// while the plots are drawn.
#include <cfloat>
#include <csignal>

#include "program/series_hook.h"

namespace program {

instrum::TInstrumFloat AfterSeries(instrum::TInstrumFloat first) {
  volatile instrum::TInstrumFloat zero = 0.0f;
  volatile instrum::TInstrumFloat largest = FLT_MAX;
  if constexpr (MEASDEMO_PROBE == 200) return first / zero;
  if constexpr (MEASDEMO_PROBE == 205) return largest * largest;
  if constexpr (MEASDEMO_PROBE == 207) return zero / zero;
  std::raise(SIGINT);
  return first;
}

}  // namespace program
