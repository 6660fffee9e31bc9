// Keys read from a terminal's bytes as they arrive together: an escape sequence is one key, and
// Esc followed by anything else is Esc, then that key.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <string>
#include <vector>

#include "backends/headless/headless.h"

namespace {

using devices::TKeyCode;

// The keys that TerminalKeyReader reads from `bytes`, written at once, until they are used up.
std::vector<TKeyCode> KeysOf(const std::string& bytes) {
  std::array<int, 2> pipe_ends{};
  EXPECT_EQ(pipe(pipe_ends.data()), 0);
  EXPECT_EQ(write(pipe_ends[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  close(pipe_ends[1]);
  const volatile std::sig_atomic_t no_request = 0;
  backends::TerminalKeyReader reader(pipe_ends[0]);
  std::vector<TKeyCode> keys;
  for (devices::TKeyPress press = reader.Next(no_request);
       press.Result == devices::TKeyResult::kKey; press = reader.Next(no_request)) {
    keys.push_back(press.Code);
  }
  close(pipe_ends[0]);
  return keys;
}

TEST(TerminalKeyReader, AnEscapeSequenceIsOneKeyAndEscBeforeAnythingElseIsEscAlone) {
  constexpr TKeyCode kEsc = devices::kKeyEscape;
  struct TCase {
    const char* name;
    std::string bytes;
    std::vector<TKeyCode> keys;
  };
  const TCase cases[] = {
      {"Esc alone", "\x1b", {kEsc}},
      {"Esc, then a letter", "\x1bt", {kEsc, 'T'}},
      {"Esc, then a digit",
       "\x1b"
       "2",
       {kEsc, '2'}},
      {"Esc, then Space", "\x1b ", {kEsc, ' '}},
      {"Esc twice", "\x1b\x1b", {kEsc, kEsc}},
      {"Esc, then an arrow", "\x1b\x1b[A", {kEsc, devices::kKeyUp}},
      {"an arrow, then Esc", "\x1b[B\x1b", {devices::kKeyDown, kEsc}},
      {"CSI and SS3 sequences",
       "\x1b[D\x1bOC\x1b[11~\x1b[[A",
       {devices::kKeyLeft, devices::kKeyRight, devices::kKeyF1, devices::kKeyF1}},
      {"an unknown sequence is one key", "\x1b[5~q", {devices::kNoKey, 'Q'}},
      {"letters", "ti", {'T', 'I'}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(KeysOf(c.bytes), c.keys);
  }
}

}  // namespace
