// The explore mode's keys as the page hears them, by their place on the keyboard.
#include "backends/browser/browser_keys.h"

#include <gtest/gtest.h>

namespace {

using backends::browser::CodeOfKey;

TEST(BrowserKeys, EveryKeyOfTheExploreModeHasItsCodeAndNoOtherKeyHasOne) {
  struct Case {
    const char* code;
    devices::TKeyCode key;
  };
  const Case cases[] = {
      {"KeyA", 'A'},
      {"KeyH", 'H'},
      {"KeyQ", 'Q'},
      {"KeyZ", 'Z'},
      {"Digit0", '0'},
      {"Digit1", '1'},
      {"Digit9", '9'},
      {"Space", devices::kKeySpace},
      {"Escape", devices::kKeyEscape},
      {"ArrowLeft", devices::kKeyLeft},
      {"ArrowRight", devices::kKeyRight},
      {"ArrowUp", devices::kKeyUp},
      {"ArrowDown", devices::kKeyDown},
      {"F1", devices::kKeyF1},
      // Keys the window does not give either: the number pad, Enter, other function keys.
      {"Numpad1", devices::kNoKey},
      {"Enter", devices::kNoKey},
      {"F10", devices::kNoKey},
      {"F11", devices::kNoKey},
      // Codes that only look like those above.
      {"Key", devices::kNoKey},
      {"Keya", devices::kNoKey},
      {"KeyAB", devices::kNoKey},
      {"Digit", devices::kNoKey},
      {"Digit10", devices::kNoKey},
      {"DigitA", devices::kNoKey},
      {"space", devices::kNoKey},
      {"Unidentified", devices::kNoKey},
      {"", devices::kNoKey},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(CodeOfKey(c.code), c.key);
  }
}

}  // namespace
