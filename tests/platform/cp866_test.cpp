/*
 * Checks the conversion between code page 866 and Unicode in both directions. All 256 byte values
 * go through UTF-8 and back, the upper half is compared with a table written out here, and short
 * texts, well-formed and malformed, are converted. The round trip shows only that the two
 * directions agree with each other; the table settles which character each upper byte stands for.
 */
#include "platform/cp866.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

namespace {

// The string contains a zero byte at its front, so its length has to travel with it. The counter
// is an int because an unsigned char would wrap from 255 to 0 and the loop would not end.
std::string AllBytes() {
  std::string bytes;
  for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<char>(b));
  return bytes;
}

TEST(Cp866, EveryByteHasItsOwnCharacterAndRoundTripsThroughUtf8) {
  std::set<char32_t> seen;
  for (int b = 0; b < 256; ++b)
    seen.insert(platform::UnicodeFromCp866(static_cast<unsigned char>(b)));
  EXPECT_EQ(seen.size(), 256u);
  EXPECT_EQ(platform::Cp866FromUtf8(platform::Utf8FromCp866(AllBytes())), AllBytes());
}

// A round trip cannot tell two entries swapped in both directions: the upper half, 80h to FFh,
// against the published code page, sixteen bytes a row.
TEST(Cp866, UpperHalfIsThePublishedCodePage) {
  struct TRow {
    unsigned first;
    std::u32string_view characters;
  };
  const TRow rows[] = {
      {0x80, U"АБВГДЕЖЗИЙКЛМНОП"},       // capitals
      {0x90, U"РСТУФХЦЧШЩЪЫЬЭЮЯ"},       //
      {0xA0, U"абвгдежзийклмноп"},       // small letters
      {0xB0, U"░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"},       // shades and box drawing
      {0xC0, U"└┴┬├─┼╞╟╚╔╩╦╠═╬╧"},       //
      {0xD0, U"╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"},       // box drawing and blocks
      {0xE0, U"рстуфхцчшщъыьэюя"},       // small letters
      {0xF0, U"ЁёЄєЇїЎў°∙·√№¤■\u00A0"},  // the last one a no-break space
  };
  for (const TRow& row : rows) {
    // ASSERT leaves the test here, since a row shorter than 16 would be read past its end below.
    ASSERT_EQ(row.characters.size(), 16u);
    for (unsigned k = 0; k < 16; ++k) {
      const unsigned byte = row.first + k;
      SCOPED_TRACE(testing::Message() << "byte " << std::hex << byte);
      EXPECT_EQ(
          static_cast<std::uint32_t>(platform::UnicodeFromCp866(static_cast<unsigned char>(byte))),
          static_cast<std::uint32_t>(row.characters[k]));
    }
  }
}

TEST(Cp866, ConvertsTheProgramsTexts) {
  // The small letters lie in two blocks, а to п from A0h and р to я from E0h: in one word м is ACh
  // and т is E2h.
  EXPECT_EQ(platform::Cp866FromUtf8("Сумма диаметров"),
            "\x91\xE3\xAC\xAC\xA0\x20\xA4\xA8\xA0\xAC\xA5\xE2\xE0\xAE\xA2");
  EXPECT_EQ(platform::Utf8FromCp866("\x84\xA8\xA0\xAC\xA5\xE2\xE0 1"), "Диаметр 1");
  EXPECT_EQ(platform::Utf8FromCp866("\xF0\xF1\xFC\xB0\xDB\xFF"), "Ёё№░█\u00A0");
}

TEST(Cp866, MalformedOrUnmappableUtf8BecomesQuestionMarks) {
  struct TCase {
    const char* name;
    std::string utf8;
    std::string cp866;
  };
  // One question mark replaces a whole bad sequence, not each of its bytes: ED A0 80 gives a
  // single one. A broken sequence does not swallow the ASCII after it, so D0h before 'z' gives
  // "?z".
  const TCase cases[] = {
      {"no such character", "a\u20ACb", "a?b"},     {"stray continuation byte", "a\x80z", "a?z"},
      {"truncated at the end", "a\xD0", "a?"},      {"lead byte followed by ASCII", "\xD0z", "?z"},
      {"overlong slash", "\xC0\xAF", "?"},          {"surrogate", "\xED\xA0\x80", "?"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", "?"}, {"invalid lead byte", "\xFF", "?"},
      {"four-byte character", "\U0001F600!", "?!"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(platform::Cp866FromUtf8(c.utf8), c.cp866);
  }
}

}  // namespace
