#include "program/address_space.h"

#include <sys/mman.h>

namespace program {

// A private writable mapping counts against both the address space limit and the data limit.
bool AddressSpaceLeft(std::size_t bytes) {
  void* probe = mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (probe == MAP_FAILED) return false;
  munmap(probe, bytes);
  return true;
}

}  // namespace program
