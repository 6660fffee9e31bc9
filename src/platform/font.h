// The 8-pixel-wide bitmap font that console text is drawn with, and the loader of the font file
// format it comes in (PSF version 1: a 4-byte header, 256 or 512 glyphs of one byte per row, and
// optionally a table mapping each glyph to the Unicode characters it shows).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace platform {

class PsfFont {
 public:
  // Parses a whole font file. A wrong magic number, a glyph height of 0, or any field, glyph or
  // table entry that would lie beyond the end of `file` gives nullopt; nothing outside `file` is
  // ever read. A font without a Unicode table parses, but maps no character.
  static std::optional<PsfFont> Parse(std::span<const std::uint8_t> file);

  int GlyphCount() const { return glyph_count_; }
  int Height() const { return height_; }

  // The glyph that shows `code`, from the font's Unicode table; nullopt when none does.
  std::optional<std::uint16_t> GlyphIndex(char32_t code) const;

  // One byte per pixel row, top row first, most significant bit leftmost; empty for an
  // index not below GlyphCount().
  std::span<const std::uint8_t> GlyphRows(std::uint16_t index) const;

  // One character of the Unicode table and the glyph that shows it.
  struct TGlyphOf {
    char32_t code;
    std::uint16_t glyph;
  };

 private:
  void SortCharacters();

  int glyph_count_ = 0;
  int height_ = 0;
  std::vector<std::uint8_t> bitmaps_;
  std::vector<TGlyphOf> glyph_of_;
};

// The console font file, embedded into the program when it is built.
std::span<const std::uint8_t> EmbeddedConsoleFontFile();

// The embedded console font, parsed once.
const PsfFont& ConsoleFont();

}  // namespace platform
