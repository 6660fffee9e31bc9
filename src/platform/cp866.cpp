#include "platform/cp866.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace platform {
namespace {

// Bytes 80h to FFh; bytes below 80h are ASCII.
constexpr std::array<char16_t, 128> kUpperHalf = {
    // 80h-8Fh: А to П
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,  //
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,  //
    // 90h-9Fh: Р to Я
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,  //
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,  //
    // A0h-AFh: а to п
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,  //
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,  //
    // B0h-DFh: shades, box drawing and blocks
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  //
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  //
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  //
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  //
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  //
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  //
    // E0h-EFh: р to я
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,  //
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,  //
    // F0h-FFh: Ё ё Є є Ї ї Ў ў, degree, bullet, middle dot, root, numero, currency, square, nbsp
    0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E,  //
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0,  //
};

constexpr char kUnmappable = '?';

std::optional<char> Cp866FromUnicode(char32_t code) {
  if (code < 0x80) return static_cast<char>(code);
  for (std::size_t i = 0; i < kUpperHalf.size(); ++i) {
    if (kUpperHalf[i] == code) return static_cast<char>(static_cast<unsigned char>(0x80 + i));
  }
  return std::nullopt;
}

void AppendUtf8(std::string& out, char32_t code) {
  auto put = [&out](std::uint32_t byte) { out.push_back(static_cast<char>(byte)); };
  const auto c = static_cast<std::uint32_t>(code);
  if (c < 0x80) {
    put(c);
  } else if (c < 0x800) {
    put(0xC0 | (c >> 6));
    put(0x80 | (c & 0x3F));
  } else {
    put(0xE0 | (c >> 12));
    put(0x80 | ((c >> 6) & 0x3F));
    put(0x80 | (c & 0x3F));
  }
}

// One UTF-8 sequence at the front of `text`: its code point (nullopt when malformed: a stray
// continuation byte, a truncated sequence, an overlong form, a surrogate, beyond U+10FFFF) and
// how many bytes it takes (at least 1, so a malformed byte is skipped on its own).
struct TDecoded {
  std::optional<char32_t> Code;
  std::size_t Length;
};

TDecoded DecodeUtf8(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  if (lead < 0x80) return {lead, 1};
  std::size_t length = 0;
  char32_t code = 0;
  char32_t smallest = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, code = lead & 0x1Fu, smallest = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, code = lead & 0x0Fu, smallest = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, code = lead & 0x07u, smallest = 0x10000;
  } else {
    return {std::nullopt, 1};
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (i >= text.size()) return {std::nullopt, i};
    const auto next = static_cast<unsigned char>(text[i]);
    if ((next & 0xC0) != 0x80) return {std::nullopt, i};
    code = (code << 6) | (next & 0x3Fu);
  }
  const bool valid = code >= smallest && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
  return {valid ? std::optional<char32_t>(code) : std::nullopt, length};
}

}  // namespace

char32_t UnicodeFromCp866(unsigned char byte) {
  if (byte < 0x80) return byte;
  return kUpperHalf[byte - 0x80u];
}

std::string Cp866FromUtf8(std::string_view utf8) {
  std::string out;
  while (!utf8.empty()) {
    const TDecoded decoded = DecodeUtf8(utf8);
    const std::optional<char> byte = decoded.Code ? Cp866FromUnicode(*decoded.Code) : std::nullopt;
    out.push_back(byte.value_or(kUnmappable));
    utf8.remove_prefix(decoded.Length);
  }
  return out;
}

std::string Utf8FromCp866(std::string_view cp866) {
  std::string out;
  for (const char c : cp866) AppendUtf8(out, UnicodeFromCp866(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace platform
