/*
 * Turns a browser key name (KeyboardEvent.code) into a device key code: letters and digits by
 * their last character, a few others by table, the rest kNoKey.
 */
#include "backends/browser/browser_keys.h"

#include <array>
#include <utility>

namespace backends::browser {
namespace {

constexpr std::array<std::pair<std::string_view, devices::TKeyCode>, 7> kNamedKeys{{
    {"Space", devices::kKeySpace},
    {"Escape", devices::kKeyEscape},
    {"ArrowLeft", devices::kKeyLeft},
    {"ArrowRight", devices::kKeyRight},
    {"ArrowUp", devices::kKeyUp},
    {"ArrowDown", devices::kKeyDown},
    {"F1", devices::kKeyF1},
}};

// The one character after `prefix` when it lies from `first` to `last`, else kNoKey.
devices::TKeyCode CharacterAfter(std::string_view code, std::string_view prefix, char first,
                                 char last) {
  // The exact length makes back() the character right after the prefix, so "Digit5" passes but
  // "Digit" alone does not.
  if (code.size() != prefix.size() + 1 || !code.starts_with(prefix)) return devices::kNoKey;
  const char c = code.back();
  return c >= first && c <= last ? static_cast<devices::TKeyCode>(c) : devices::kNoKey;
}

}  // namespace

devices::TKeyCode CodeOfKey(std::string_view code) {
  // Relies on kNoKey testing false to fall through; "KeyQ" gives 'Q', upper case whatever the
  // Shift state.
  if (const devices::TKeyCode letter = CharacterAfter(code, "Key", 'A', 'Z')) return letter;
  if (const devices::TKeyCode digit = CharacterAfter(code, "Digit", '0', '9')) return digit;
  for (const auto& [name, key] : kNamedKeys) {
    if (code == name) return key;
  }
  return devices::kNoKey;
}

}  // namespace backends::browser
