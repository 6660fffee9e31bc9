/*
 * Checks the PSF font parser on small files built in memory, then on the embedded console font.
 * SmallFont writes a header, 256 two-row glyphs and the table it is given; the parser tests read
 * such a file back, or spoil one thing in it and expect no font. The ConsoleFont tests look at the
 * embedded font's size, its coverage of code page 866 and the ink of a few glyphs.
 */
#include "platform/font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/cp866.h"

namespace {

using TBytes = std::vector<std::uint8_t>;

// A 256-glyph font of height 2 whose glyph g has rows {g, 255 - g}, followed by `table`.
TBytes SmallFont(std::uint8_t mode, const std::vector<std::uint16_t>& table) {
  // The mode comes from the caller and is not derived from `table`, so a header can announce a
  // table or 512 glyphs that the file does not hold. The last byte is the glyph height.
  TBytes file = {0x36, 0x04, mode, 2};
  for (int g = 0; g < 256; ++g) {
    file.push_back(static_cast<std::uint8_t>(g));
    file.push_back(static_cast<std::uint8_t>(255 - g));
  }
  for (const std::uint16_t entry : table) {
    // Entries are 16 bits wide, low byte first: 0410h is written as 10h, 04h.
    file.push_back(static_cast<std::uint8_t>(entry & 0xFF));
    file.push_back(static_cast<std::uint8_t>(entry >> 8));
  }
  return file;
}

// Glyph 0 shows 'A' and U+0410 and the sequence 'B' U+0301; glyph 1 claims 'A' again and 'C';
// every other glyph shows nothing.
std::vector<std::uint16_t> SmallTable() {
  // FFFEh opens a sequence and FFFFh ends a glyph's entries. The two glyphs written out and the
  // 254 bare terminators added below make up the 256 that the header promises.
  std::vector<std::uint16_t> table = {'A', 0x0410, 0xFFFE, 'B', 0x0301, 0xFFFF, 'A', 'C', 0xFFFF};
  table.insert(table.end(), 254, 0xFFFF);
  return table;
}

TEST(PsfFont, ParsesGlyphsAndSingleCharactersOfTheUnicodeTable) {
  const auto font = platform::PsfFont::Parse(SmallFont(0x02, SmallTable()));
  ASSERT_TRUE(font);
  EXPECT_EQ(font->GlyphCount(), 256);
  EXPECT_EQ(font->Height(), 2);
  // Glyphs 0 and 1 both claim 'A', and the first one keeps it.
  EXPECT_EQ(font->GlyphIndex(U'A'), 0);
  EXPECT_EQ(font->GlyphIndex(U'\u0410'), 0);
  EXPECT_EQ(font->GlyphIndex(U'C'), 1);
  EXPECT_FALSE(font->GlyphIndex(U'B'));  // only part of a sequence
  EXPECT_FALSE(font->GlyphIndex(U'Z'));
  EXPECT_EQ(font->GlyphRows(200)[0], 200);
  EXPECT_EQ(font->GlyphRows(200)[1], 55);
  // One past the last glyph gives an empty range of rows.
  EXPECT_TRUE(font->GlyphRows(256).empty());
}

TEST(PsfFont, AFontWithoutTableParsesButMapsNothing) {
  const auto font = platform::PsfFont::Parse(SmallFont(0x00, {}));
  ASSERT_TRUE(font);
  EXPECT_FALSE(font->GlyphIndex(U'A'));
}

TEST(PsfFont, RejectsMalformedFiles) {
  TBytes truncated_bitmaps = SmallFont(0x00, {});
  truncated_bitmaps.pop_back();
  TBytes odd_table = SmallFont(0x02, SmallTable());
  // One byte less leaves half an entry at the end; the two bytes taken off below remove the last
  // FFFFh whole.
  odd_table.pop_back();
  TBytes unterminated = SmallFont(0x02, SmallTable());
  unterminated.resize(unterminated.size() - 2);
  TBytes height_zero = SmallFont(0x00, {});
  height_zero[3] = 0;
  struct TCase {
    const char* name;
    TBytes file;
  };
  const TCase cases[] = {
      {"empty", {}},
      {"header cut short", {0x36, 0x04, 0x00}},
      {"wrong magic", {0x36, 0x05, 0x00, 0x02, 0, 0}},
      {"PSF2 magic", {0x72, 0xB5, 0x4A, 0x86, 0, 0, 0, 0}},
      {"height 0", height_zero},
      {"bitmaps cut short", truncated_bitmaps},
      {"512 glyphs announced, 256 present", SmallFont(0x01, {})},
      {"table announced, none present", SmallFont(0x02, {})},
      {"sequence flag, no table", SmallFont(0x04, {})},
      {"table ends inside an entry", odd_table},
      {"last glyph's entries unterminated", unterminated},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(platform::PsfFont::Parse(c.file));
  }
}

TEST(PsfFont, EveryCutOfTheEmbeddedFileIsRejected) {
  const auto file = platform::EmbeddedConsoleFontFile();
  // Tries each length from 0 to one byte short of the full file. ASSERT stops at the first cut
  // that parses, which keeps a failure to one message.
  for (std::size_t size = 0; size < file.size(); ++size) {
    ASSERT_FALSE(platform::PsfFont::Parse(file.first(size))) << "cut at " << size;
  }
}

TEST(ConsoleFont, Has512GlyphsOf8x16) {
  EXPECT_EQ(platform::ConsoleFont().GlyphCount(), 512);
  EXPECT_EQ(platform::ConsoleFont().Height(), 16);
}

// Control codes (00h-1Fh, 7Fh) are not drawn as characters; every other byte must be.
TEST(ConsoleFont, EveryPrintableCp866ByteHasAGlyph) {
  const platform::PsfFont& font = platform::ConsoleFont();
  for (int b = 0; b < 256; ++b) {
    if (b < 0x20 || b == 0x7F) continue;
    SCOPED_TRACE(b);
    EXPECT_TRUE(font.GlyphIndex(platform::UnicodeFromCp866(static_cast<unsigned char>(b))));
  }
}

TEST(ConsoleFont, GlyphsHaveInkWhereExpected) {
  const platform::PsfFont& font = platform::ConsoleFont();
  auto ink = [&font](char32_t c) {
    // The character must be in the font, since the result of GlyphIndex is dereferenced unchecked.
    // What is counted is rows with at least one pixel set, not pixels, so 16 is the maximum.
    const auto rows = font.GlyphRows(*font.GlyphIndex(c));
    return std::count_if(rows.begin(), rows.end(), [](std::uint8_t r) { return r != 0; });
  };
  EXPECT_EQ(ink(U' '), 0);
  EXPECT_GT(ink(U'A'), 6);
  EXPECT_GT(ink(U'Ж'), 6);
  EXPECT_EQ(ink(U'█'), 16);
}

}  // namespace
