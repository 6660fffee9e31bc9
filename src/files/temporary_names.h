// The named temporary files of outputs not yet put in place, kept where a signal path can find and
// remove them without allocating. Output files use a name only where the file system cannot make
// an unnamed file; every path that ends the program at once removes what is left here.
#pragma once

#include <array>
#include <csignal>

namespace files {

// A temporary file's name: ".measdemo-PID-N" fits with room to spare.
using TTemporaryName = std::array<char, 48>;

struct TNamedTemporary {
  int folder = -1;        // the folder the name is in (a descriptor), or -1: free
  TTemporaryName name{};  // the file's name in that folder
  volatile std::sig_atomic_t used = 0;
};

// A free slot's number, or -1 when all are taken.
int ClaimTemporarySlot();
TNamedTemporary& TemporarySlot(int slot);
void ReleaseTemporarySlot(int slot);

// Removes every named temporary file still registered. Async-signal-safe: for the paths that end
// the program at once (an interrupt, an arithmetic fault).
void DiscardTemporaryFiles();

}  // namespace files
