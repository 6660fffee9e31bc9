// The bytes a terminal sends for a key, as the headless backend decodes them.
#include <gtest/gtest.h>

#include <vector>

#include "backends/headless/headless.h"

namespace {

TEST(TerminalKeys, BytesDecodeToTheirKeys) {
  struct TRow {
    const char* bytes;
    devices::TKeyCode key;
  };
  // A lone escape byte is a key itself, yet it also opens the longer sequences, so the decoder
  // must tell them apart. Three different sequences all mean F1.
  const std::vector<TRow> rows{
      {"t", 'T'},
      {"3", '3'},
      {" ", ' '},
      {"\x1b", 27},
      {"\x1b[D", devices::kKeyLeft},
      {"\x1bOC", devices::kKeyRight},
      {"\x1b[A", devices::kKeyUp},
      {"\x1b[B", devices::kKeyDown},
      {"\x1bOP", devices::kKeyF1},
      {"\x1b[11~", devices::kKeyF1},
      {"\x1b[[A", devices::kKeyF1},
      {"\x1b[5~", devices::kNoKey},
      {"\t", devices::kNoKey},
  };
  for (const TRow& row : rows) {
    // Names the failing row's bytes, since the loop goes on after a mismatch.
    SCOPED_TRACE(row.bytes);
    EXPECT_EQ(backends::DecodeTerminalKey(row.bytes), row.key);
  }
}

}  // namespace
