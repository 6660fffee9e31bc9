// The value range over which a stratified series of a law is generated.
//
// A stratified series cuts its range into N equal intervals and gives each the rounded count
// that the density at its two ends predicts; its values lie uniformly inside their intervals. So
// the range decides how well the series follows its law:
// - an interval that reaches past a bounded law's edge puts values outside the law's support, so
//   a bounded law's edges must be ends of the range or ends of intervals;
// - the counts are rounded, so the range must be wide against the law's spread for the counts to
//   be large where the law has its mass, and narrow enough for the intervals to be fine;
// - the interval ends are accumulated in single precision, so where they can be, the ranges are
//   made of intervals that are a whole number of the top's units in the last place from a start
//   that is a multiple of that unit: the accumulation is then exact.
#pragma once

#include <cstddef>
#include <cstdint>

#include "instrum/theory.h"
#include "program/scenario.h"

namespace program {

// The range for the law of basic quantity `basic` at `count` measurements: the demonstration's
// own range where the law and the count are the demonstration's (so that explore's first screen
// is the demonstration's), otherwise one fitted to the law:
// - normal, triangular: sqrt(N) standard deviations wide around the mean, from 0 at the lowest
//   (the triangular law's support then spans a fifth of sqrt(N) supports, so the interval that
//   holds one of its edges expects less than a tenth of a value, and gets none);
// - Rayleigh, Maxwell: from 0 up, sqrt(N) standard deviations wide;
// - uniform: its own interval (the instrument's range cannot be wider), the top two intervals
//   short of its right end, so that the last interval cannot reach past it;
// - arcsine: from just above its lower edge, where the count of the first interval balances the
//   mass the range leaves below it, to well above its upper edge, which is an interval end, at
//   a width that makes the count of the middle intervals about a quarter below a whole number.
TValueRange FittedRange(std::size_t basic, const theory::TLaw& law, std::uint16_t count);

}  // namespace program
