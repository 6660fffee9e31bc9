// Console text and the BIOS video services. While the graphics library is active, each character
// written is drawn as an 8x16 glyph in the text cell at the cursor of an 80x30 grid over the
// screen, in the text colour; otherwise the text goes to standard output as UTF-8.
// Texts are code page 866.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "graph/surface.h"

namespace console {

inline constexpr int kColumns = 80;
inline constexpr int kRows = 30;
inline constexpr int kCellWidth = 8;
inline constexpr int kCellHeight = 16;

// Light grey: the colour of an ordinary console, which the program never changes.
inline constexpr std::uint8_t kTextColor = 7;

// Writes code-page-866 text at the cursor and advances the cursor. CR returns to column 0,
// LF moves down a row; a character past the last column wraps to the next row.
void Write(std::string_view cp866);

// Draws the 8x16 glyph of a code-page-866 character with its top left at pixel (left, top): its
// pixels in `color` and, given a background, the rest of its cell in that colour. A character
// the font has no glyph for draws no pixels of its own.
void DrawGlyph(graph::Surface& screen, int left, int top, unsigned char cp866, std::uint8_t color,
               std::optional<std::uint8_t> background = std::nullopt);

// Draws code-page-866 text into whole cells, as Write draws it, from cell (column, row) on, on the
// screen of the graphics library, leaving the cursor alone: nothing wraps or scrolls, and what
// would pass the last column is left out.
void WriteCells(int column, int row, std::string_view cp866);

// Draws code-page-866 text with the top left of its first glyph at pixel (left, top): only the
// glyphs' own pixels, in `color`.
void DrawText(graph::Surface& screen, int left, int top, std::string_view cp866,
              std::uint8_t color);

// Called after every Write; the program uses it to end after Ctrl-Break/Ctrl-C at the next output.
using TAfterWriteHook = void (*)();
void SetAfterWriteHook(TAfterWriteHook hook);

// Back to the state at start-up: cursor at (0, 0) on page 0.
void Reset();

}  // namespace console

namespace video {

// Service 0Fh: the active display page.
std::uint8_t GetActivePage();

// Service 02h: the cursor of `page`, row and column counted from 0.
void SetCursorPosition(std::uint8_t page, std::uint8_t row, std::uint8_t column);

struct TCursor {
  std::uint8_t Row, Column;
};
TCursor GetCursorPosition(std::uint8_t page);

}  // namespace video
