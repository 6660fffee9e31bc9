/*
 * Gives the value back as it came, so Simulate stores nothing.
 */
#include "program/series_hook.h"

namespace program {

instrum::TInstrumFloat AfterSeries(instrum::TInstrumFloat first) {
  return first;
}

}  // namespace program
