// The floating-point exceptions that end the program as arithmetic faults: division by zero,
// overflow and invalid operation (underflow and inexact results pass). WebAssembly has no
// exception flags at all; there the set is empty, so no fault is ever seen.
#pragma once

#include <cfenv>

namespace support {

#if defined(FE_DIVBYZERO) && defined(FE_OVERFLOW) && defined(FE_INVALID)
inline constexpr int kArithmeticFaults = FE_DIVBYZERO | FE_OVERFLOW | FE_INVALID;
#else
inline constexpr int kArithmeticFaults = 0;
#endif

}  // namespace support
