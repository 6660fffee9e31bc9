// The two precisions of the arithmetic: every intermediate result is extended precision, and a
// value is rounded to single precision only where it is stored. Several results depend on exactly
// where those roundings happen, so they go through these names and nowhere else.
#pragma once

namespace support {

// The extended format every intermediate result is computed in.
using Extended = long double;

// A value rounded to single precision, as it is when kept in a float variable, field or parameter.
inline float Stored(Extended v) {
  return static_cast<float>(v);
}

}  // namespace support
