// Reads the text of a screen back, cell by cell, against the 8x16 font: the glyph of each cell
// in the console's text colour on black.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "graph/surface.h"
#include "platform/cp866.h"
#include "platform/font.h"

namespace testing_support {

inline constexpr std::uint8_t kTextInk = 7;
inline constexpr int kCellWidth = 8;
inline constexpr int kCellHeight = 16;

// The character whose glyph fills the cell exactly (ink in the text colour on black), or '\0'.
inline char CellText(const graph::Surface& screen, int column, int row) {
  const platform::PsfFont& font = platform::ConsoleFont();
  for (int code = 0x20; code < 0x100; ++code) {
    const auto glyph =
        font.GlyphIndex(platform::UnicodeFromCp866(static_cast<unsigned char>(code)));
    if (!glyph) continue;
    const std::span<const std::uint8_t> rows = font.GlyphRows(*glyph);
    bool same = true;
    for (int y = 0; y < kCellHeight && same; ++y) {
      const unsigned bits =
          static_cast<std::size_t>(y) < rows.size() ? rows[static_cast<std::size_t>(y)] : 0u;
      for (int x = 0; x < kCellWidth && same; ++x) {
        const bool ink = ((bits << x) & 0x80u) != 0;
        same = screen.At(column * kCellWidth + x, row * kCellHeight + y) == (ink ? kTextInk : 0);
      }
    }
    if (same) return static_cast<char>(code);
  }
  return '\0';
}

// A row of text cells as UTF-8; cells that hold no character read as '#'.
inline std::string RowText(const graph::Surface& screen, int row, int from = 0, int to = 80) {
  std::string cp866;
  for (int column = from; column < to; ++column) {
    const char c = CellText(screen, column, row);
    cp866.push_back(c == '\0' ? '#' : c);
  }
  return platform::Utf8FromCp866(cp866);
}

}  // namespace testing_support
