/*
 * Splits a text at spaces and turns each piece into a key code, stopping at the first piece that
 * names no key.
 */
#include "program/explore_keys.h"

#include <array>
#include <cctype>
#include <utility>

#include "files/quote.h"

namespace program {
namespace {

// The names must be in lower case, because KeyOfName lowers its input before comparing.
constexpr std::array<std::pair<std::string_view, devices::TKeyCode>, 8> kNamedKeys{{
    {"space", devices::kKeySpace},
    {"left", devices::kKeyLeft},
    {"right", devices::kKeyRight},
    {"up", devices::kKeyUp},
    {"down", devices::kKeyDown},
    {"f1", devices::kKeyF1},
    {"esc", devices::kKeyEscape},
    {"escape", devices::kKeyEscape},
}};

constexpr std::string_view kKeyNamesHint =
    " is not a key: use a letter or a digit, or <Space>, <Left>, <Right>, <Up>, <Down>, <F1>, "
    "<Esc>";

std::string Lowered(std::string_view text) {
  std::string lowered;
  for (const char c : text) {
    lowered.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  }
  return lowered;
}

std::optional<devices::TKeyCode> KeyOfName(std::string_view name) {
  if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name.front())) != 0) {
    // Letters become their upper-case codes, so "t" and "T" give the same key.
    return static_cast<devices::TKeyCode>(std::toupper(static_cast<unsigned char>(name.front())));
  }
  // Three characters are the least that leave a name between the brackets, so "<>" is refused
  // here.
  if (name.size() < 3 || name.front() != '<' || name.back() != '>') return std::nullopt;
  const std::string inner = Lowered(name.substr(1, name.size() - 2));
  for (const auto& [key_name, code] : kNamedKeys) {
    if (inner == key_name) return code;
  }
  return std::nullopt;
}

}  // namespace

// An empty or blank text gives an empty list, not nullopt, and `problem` is written only on
// failure.
std::optional<std::vector<devices::TKeyCode>> ParseKeyNames(std::string_view text,
                                                            std::string& problem) {
  std::vector<devices::TKeyCode> keys;
  std::size_t at = 0;
  while (at < text.size()) {
    if (text[at] == ' ') {
      ++at;
      continue;
    }
    // For the last name no space is found, and the minimum turns that huge position into the end
    // of the text.
    const std::size_t end = std::min(text.find(' ', at), text.size());
    const std::string_view name = text.substr(at, end - at);
    const std::optional<devices::TKeyCode> key = KeyOfName(name);
    if (!key) {
      problem = files::Quoted(name) + std::string(kKeyNamesHint);
      return std::nullopt;
    }
    keys.push_back(*key);
    at = end;
  }
  return keys;
}

}  // namespace program
