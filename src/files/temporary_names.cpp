/*
 * A fixed table of eight slots that needs no allocation; a slot is free when `used` is 0 and
 * `folder` is negative.
 */
#include "files/temporary_names.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>

namespace files {
namespace {

std::array<TNamedTemporary, 8> named_temporaries;

}  // namespace

// Marks nothing: until the caller fills the slot, a second call returns the same one.
int ClaimTemporarySlot() {
  for (std::size_t i = 0; i < named_temporaries.size(); ++i) {
    if (named_temporaries[i].used == 0 && named_temporaries[i].folder < 0) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

TNamedTemporary& TemporarySlot(int slot) {
  return named_temporaries[static_cast<std::size_t>(slot)];
}

void ReleaseTemporarySlot(int slot) {
  TNamedTemporary& temporary = TemporarySlot(slot);
  // The flag goes first, as DiscardTemporaryFiles tests it alone.
  temporary.used = 0;
  temporary.folder = -1;
}

void DiscardTemporaryFiles() {
  for (TNamedTemporary& temporary : named_temporaries) {
    if (temporary.used != 0) unlinkat(temporary.folder, temporary.name.data(), 0);
  }
}

}  // namespace files
