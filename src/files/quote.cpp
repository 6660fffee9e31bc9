#include "files/quote.h"

#include <array>

namespace files {
namespace {

bool IsContinuation(unsigned char byte) {
  return (byte & 0xC0u) == 0x80u;
}

// The controls that embed, override or isolate a direction of writing (U+202A to U+202E, U+2066
// to U+2069), as UTF-8: shown as they are, they would reorder the rest of the line.
bool IsDirectionControl(std::string_view sequence) {
  if (sequence.size() != 3 || static_cast<unsigned char>(sequence[0]) != 0xE2u) return false;
  const auto second = static_cast<unsigned char>(sequence[1]);
  const auto third = static_cast<unsigned char>(sequence[2]);
  return (second == 0x80u && third >= 0xAAu && third <= 0xAEu) ||
         (second == 0x81u && third >= 0xA6u && third <= 0xA9u);
}

// The length of the valid UTF-8 sequence for a printable code point of U+00A0 or above at the
// start of `text`; 0 for anything else (ASCII, a C1 control, a control of writing direction, a
// malformed, overlong or surrogate sequence).
std::size_t PrintableSequenceLength(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  std::size_t length = 0;
  unsigned char low = 0x80;   // the range of the second byte, narrower after some leads
  unsigned char high = 0xBF;  // (no overlong forms, no surrogates, nothing above U+10FFFF)
  if (lead == 0xC2) {
    length = 2;
    low = 0xA0;  // U+0080 to U+009F are the C1 controls
  } else if (lead >= 0xC3 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  }
  if (length == 0 || text.size() < length) return 0;
  const auto second = static_cast<unsigned char>(text[1]);
  if (second < low || second > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (!IsContinuation(static_cast<unsigned char>(text[i]))) return 0;
  }
  return IsDirectionControl(text.substr(0, length)) ? 0 : length;
}

std::string Escape(unsigned char byte) {
  if (byte == '\n') return "\\n";
  if (byte == '\r') return "\\r";
  if (byte == '\t') return "\\t";
  if (byte == '\\') return "\\\\";
  if (byte >= 0x20 && byte < 0x7F) return std::string(1, static_cast<char>(byte));
  constexpr std::array<char, 16> kHex{'0', '1', '2', '3', '4', '5', '6', '7',
                                      '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};
  return {'\\', 'x', kHex[byte >> 4], kHex[byte & 0xFu]};
}

}  // namespace

std::string Quoted(std::string_view text) {
  std::string shown;
  while (!text.empty()) {
    const std::size_t length = PrintableSequenceLength(text);
    const std::string piece = length > 0 ? std::string(text.substr(0, length))
                                         : Escape(static_cast<unsigned char>(text[0]));
    if (shown.size() + piece.size() > kMaxQuotedBytes) {
      shown += "...";
      break;
    }
    shown += piece;
    text.remove_prefix(length > 0 ? length : 1);
  }
  return "'" + shown + "'";
}

}  // namespace files
