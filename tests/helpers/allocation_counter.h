// A test executable that links allocation_counter.cpp replaces the global operator new with one
// that counts its calls, so that a test can tell whether an operation allocates.
#pragma once

#include <cstddef>

namespace allocation_counter {

// The number of calls of operator new (any form without an alignment) since the program started.
std::size_t Allocations();

}  // namespace allocation_counter
