// While the screen is in graphics mode, text is drawn the way the BIOS draws it there: each
// character replaces its whole 8x16 cell, glyph pixels in the text colour and all other pixels in
// colour 0 (the background). Only CR and LF move the cursor without drawing; any other byte the
// font has no glyph for (the remaining control codes) leaves a blank cell. A character written in
// the last column moves the cursor to the start of the next row, and moving below the last row
// scrolls the screen up by one row of cells.
#include "platform/console.h"

#include <array>
#include <cstdio>
#include <string>

#include "graph/graph.h"
#include "platform/cp866.h"
#include "platform/font.h"

namespace console {
namespace {

constexpr char kCarriageReturn = '\r';
constexpr char kLineFeed = '\n';
constexpr std::uint8_t kBackground = 0;

// The BIOS keeps one cursor for each of its eight display pages; text goes to the active one.
constexpr std::size_t kPages = 8;
constexpr std::uint8_t kActivePage = 0;

std::array<video::TCursor, kPages> cursors{};
TAfterWriteHook after_write = nullptr;

void ScrollUp(graph::Surface& screen) {
  for (int y = 0; y < graph::kScreenHeight; ++y) {
    for (int x = 0; x < graph::kScreenWidth; ++x) {
      const int from = y + kCellHeight;
      screen.Set(x, y, from < graph::kScreenHeight ? screen.At(x, from) : kBackground);
    }
  }
}

void NextRow(video::TCursor& cursor, graph::Surface& screen) {
  if (cursor.Row + 1 < kRows) {
    ++cursor.Row;
  } else {
    ScrollUp(screen);
  }
}

void DrawCell(graph::Surface& screen, video::TCursor cursor, unsigned char byte) {
  DrawGlyph(screen, cursor.Column * kCellWidth, cursor.Row * kCellHeight, byte, kTextColor,
            kBackground);
}

void PutCharacter(graph::Surface& screen, video::TCursor& cursor, char c) {
  if (c == kCarriageReturn) {
    cursor.Column = 0;
  } else if (c == kLineFeed) {
    NextRow(cursor, screen);
  } else {
    DrawCell(screen, cursor, static_cast<unsigned char>(c));
    if (++cursor.Column == kColumns) {
      cursor.Column = 0;
      NextRow(cursor, screen);
    }
  }
}

void WriteToScreen(std::string_view cp866) {
  graph::Surface& screen = graph::Screen();
  video::TCursor& cursor = cursors[kActivePage];
  for (const char c : cp866) PutCharacter(screen, cursor, c);
}

void WriteToStandardOutput(std::string_view cp866) {
  const std::string utf8 = platform::Utf8FromCp866(cp866);
  std::fwrite(utf8.data(), 1, utf8.size(), stdout);
  std::fflush(stdout);
}

}  // namespace

void DrawGlyph(graph::Surface& screen, int left, int top, unsigned char cp866, std::uint8_t color,
               std::optional<std::uint8_t> background) {
  const platform::PsfFont& font = platform::ConsoleFont();
  const std::optional<std::uint16_t> glyph = font.GlyphIndex(platform::UnicodeFromCp866(cp866));
  const std::span<const std::uint8_t> rows =
      glyph ? font.GlyphRows(*glyph) : std::span<const std::uint8_t>{};
  for (int y = 0; y < kCellHeight; ++y) {
    const auto row = static_cast<std::size_t>(y);
    const unsigned bits = row < rows.size() ? rows[row] : 0u;
    for (int x = 0; x < kCellWidth; ++x) {
      if (((bits << x) & 0x80u) != 0) {
        screen.Set(left + x, top + y, color);
      } else if (background) {
        screen.Set(left + x, top + y, *background);
      }
    }
  }
}

void WriteCells(int column, int row, std::string_view cp866) {
  graph::Surface& screen = graph::Screen();
  for (const char c : cp866) {
    if (column >= kColumns) break;
    DrawCell(screen, {static_cast<std::uint8_t>(row), static_cast<std::uint8_t>(column)},
             static_cast<unsigned char>(c));
    ++column;
  }
}

void DrawText(graph::Surface& screen, int left, int top, std::string_view cp866,
              std::uint8_t color) {
  for (const char c : cp866) {
    DrawGlyph(screen, left, top, static_cast<unsigned char>(c), color);
    left += kCellWidth;
  }
}

void Write(std::string_view cp866) {
  if (graph::GraphActive()) {
    WriteToScreen(cp866);
  } else {
    WriteToStandardOutput(cp866);
  }
  if (after_write != nullptr) after_write();
}

void SetAfterWriteHook(TAfterWriteHook hook) {
  after_write = hook;
}

void Reset() {
  cursors.fill(video::TCursor{});
}

}  // namespace console

namespace video {

std::uint8_t GetActivePage() {
  return console::kActivePage;
}

// A page the BIOS does not have is ignored; a position off the 80x30 grid is moved to its
// nearest cell, so that text is always drawn on the screen.
void SetCursorPosition(std::uint8_t page, std::uint8_t row, std::uint8_t column) {
  if (page >= console::kPages) return;
  console::cursors[page] = TCursor{
      static_cast<std::uint8_t>(row < console::kRows ? row : console::kRows - 1),
      static_cast<std::uint8_t>(column < console::kColumns ? column : console::kColumns - 1)};
}

TCursor GetCursorPosition(std::uint8_t page) {
  return page < console::kPages ? console::cursors[page] : TCursor{};
}

}  // namespace video
