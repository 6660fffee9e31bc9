/*
 * Checks console text in both of its outputs: drawn as glyphs on the graphics screen, and written
 * as UTF-8 to standard output when graphics are off. The screen tests place the cursor through the
 * video calls, write CP866 text, then compare pixels and the cursor with what the font and the
 * cell grid give. The cursor and the hook are shared state, so the fixture resets the cursor
 * before each test and removes the hook after it.
 */
#include "platform/console.h"

#include <gtest/gtest.h>

#include <string>

#include "graph/graph.h"
#include "helpers/memory_screen.h"
#include "platform/cp866.h"
#include "platform/font.h"

namespace {

// Differs from the 0 of a cleared background, so a pixel the console cleared can be told from one
// it left alone.
constexpr std::uint8_t kUnderneath = 5;  // what the screen holds before the text is written

class ConsoleOnScreen : public MemoryScreenTest {
 protected:
  void SetUp() override {
    MemoryScreenTest::SetUp();
    graph::Screen().Clear(kUnderneath);
    console::Reset();
  }
  void TearDown() override {
    console::SetAfterWriteHook(nullptr);
    MemoryScreenTest::TearDown();
  }

  static void WriteAt(int row, int column, const std::string& cp866) {
    video::SetCursorPosition(video::GetActivePage(), static_cast<std::uint8_t>(row),
                             static_cast<std::uint8_t>(column));
    console::Write(cp866);
  }

  static video::TCursor Cursor() { return video::GetCursorPosition(video::GetActivePage()); }

  // The colour the cell's pixel (x, y) must have for character `c`: glyph pixels in the text
  // colour, all others cleared to the background.
  static std::uint8_t GlyphPixel(unsigned char c, int x, int y) {
    const platform::PsfFont& font = platform::ConsoleFont();
    // A character the font has no glyph for counts as rows of zeros, that is, a blank cell.
    const auto glyph = font.GlyphIndex(platform::UnicodeFromCp866(c));
    const unsigned bits = glyph ? font.GlyphRows(*glyph)[static_cast<std::size_t>(y)] : 0u;
    // The highest bit is the leftmost pixel. A row of 0x18 has pixels 3 and 4 set: shifted left by
    // 3 or by 4, it has bit 0x80 set.
    return ((bits << x) & 0x80u) != 0 ? console::kTextColor : 0;
  }
};

TEST_F(ConsoleOnScreen, TextLandsInItsCellsWithTheFontsGlyphsAndNothingElseChanges) {
  // CP866 has one byte for each character, so the size of the converted name is also its width in
  // cells: 15 here, which takes the cursor from column 2 to 17.
  const std::string name = platform::Cp866FromUtf8("Сумма диаметров");
  const int row = 24;
  const int column = 2;
  WriteAt(row, column, name);

  const graph::Surface& screen = graph::Screen();
  for (int y = 0; y < graph::kScreenHeight; ++y) {
    for (int x = 0; x < graph::kScreenWidth; ++x) {
      // Counts cells from the start of the text, so it is negative to the left of it; the range
      // check below needs both ends.
      const int cell = x / console::kCellWidth - column;
      const bool in_text =
          y / console::kCellHeight == row && cell >= 0 && cell < static_cast<int>(name.size());
      const std::uint8_t expected =
          in_text ? GlyphPixel(static_cast<unsigned char>(name[static_cast<std::size_t>(cell)]),
                               x % console::kCellWidth, y % console::kCellHeight)
                  : kUnderneath;
      ASSERT_EQ(screen.At(x, y), expected) << "at (" << x << ", " << y << ")";
    }
  }
  EXPECT_EQ(Cursor().Row, row);
  EXPECT_EQ(Cursor().Column, column + static_cast<int>(name.size()));
}

TEST_F(ConsoleOnScreen, CursorMovesWithLineEndsAndWrapsAfterTheLastColumn) {
  struct TCase {
    const char* name;
    int row, column;
    std::string text;
    int end_row, end_column;
  };
  // Carriage return and line feed act separately: one resets the column, the other moves down and
  // keeps it. Filling column 79 moves the cursor to the next row at once, without waiting for
  // another character. The pixel checks after the loop rely on the last case staying last.
  const TCase cases[] = {
      {"carriage return", 3, 40, "ab\r", 3, 0},
      {"line feed keeps the column", 3, 40, "ab\n", 4, 42},
      {"CR LF", 3, 40, "ab\r\n", 4, 0},
      {"the last column wraps at once", 3, 78, "ab", 4, 0},
      {"wrapped text continues below", 3, 79, "abc", 4, 2},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    WriteAt(c.row, c.column, c.text);
    EXPECT_EQ(Cursor().Row, c.end_row);
    EXPECT_EQ(Cursor().Column, c.end_column);
  }
  // The last case drew 'a' in the last column of row 3, then 'b' and 'c' at the start of row 4.
  for (int y = 0; y < console::kCellHeight; ++y) {
    for (int x = 0; x < console::kCellWidth; ++x) {
      // 639 - 7 is 632, or 79 * 8, the left edge of the last column.
      ASSERT_EQ(graph::Screen().At(639 - 7 + x, 3 * console::kCellHeight + y),
                GlyphPixel('a', x, y));
      ASSERT_EQ(graph::Screen().At(x, 4 * console::kCellHeight + y), GlyphPixel('b', x, y));
      ASSERT_EQ(graph::Screen().At(8 + x, 4 * console::kCellHeight + y), GlyphPixel('c', x, y));
    }
  }
}

TEST_F(ConsoleOnScreen, MovingBelowTheLastRowScrollsTheScreenUpOneRow) {
  // One mark lies in the second text row and one on the lowest pixel line. Both must move up by
  // one cell height, and the line the second one leaves must be cleared to 0, not to the colour
  // underneath.
  graph::Screen().Set(3, console::kCellHeight + 2, 12);
  graph::Screen().Set(3, graph::kScreenHeight - 1, 12);
  WriteAt(console::kRows - 1, 10, "\n");
  EXPECT_EQ(graph::Screen().At(3, 2), 12);
  EXPECT_EQ(graph::Screen().At(3, graph::kScreenHeight - console::kCellHeight - 1), 12);
  EXPECT_EQ(graph::Screen().At(3, graph::kScreenHeight - 1), 0);
  EXPECT_EQ(Cursor().Row, console::kRows - 1);
  EXPECT_EQ(Cursor().Column, 10);
}

TEST_F(ConsoleOnScreen, AControlCodeLeavesABlankCell) {
  WriteAt(5, 5, "\x01");
  for (int y = 0; y < console::kCellHeight; ++y) {
    for (int x = 0; x < console::kCellWidth; ++x) {
      // Zero rather than the colour underneath shows that the cell was written, not skipped.
      ASSERT_EQ(graph::Screen().At(5 * console::kCellWidth + x, 5 * console::kCellHeight + y), 0);
    }
  }
  EXPECT_EQ(Cursor().Column, 6);
}

TEST_F(ConsoleOnScreen, CursorPositionsOffTheGridAreKeptOnIt) {
  EXPECT_EQ(video::GetActivePage(), 0);
  video::SetCursorPosition(0, 200, 100);
  EXPECT_EQ(Cursor().Row, console::kRows - 1);
  EXPECT_EQ(Cursor().Column, console::kColumns - 1);
  video::SetCursorPosition(1, 4, 4);
  // Page 0 keeps its clamped row: had the pages shared one cursor, this would be 4.
  EXPECT_EQ(Cursor().Row, console::kRows - 1);  // another page's cursor
  EXPECT_EQ(video::GetCursorPosition(1).Row, 4);
  // A position set on page 8 is dropped, and reading that page gives row 0.
  video::SetCursorPosition(8, 1, 1);  // no such page
  EXPECT_EQ(video::GetCursorPosition(8).Row, 0);
}

int hook_calls = 0;
void CountHookCall() {
  ++hook_calls;
}

TEST_F(ConsoleOnScreen, TheHookRunsAfterEveryWrite) {
  hook_calls = 0;
  console::SetAfterWriteHook(CountHookCall);
  console::Write("E = ");
  // An empty string writes nothing, yet still counts as a write for the hook.
  console::Write("");
  EXPECT_EQ(hook_calls, 2);
}

// Stands outside the fixture because it needs graphics off, which the first assertion confirms.
// Without the fixture's TearDown it has to remove the hook itself.
TEST(ConsoleWithoutGraphics, WritesUtf8ToStandardOutputAndRunsTheHook) {
  ASSERT_FALSE(graph::GraphActive());
  hook_calls = 0;
  console::SetAfterWriteHook(CountHookCall);
  testing::internal::CaptureStdout();
  console::Write(platform::Cp866FromUtf8("  Sorry, VGA or SVGA support only...\r\n"));
  console::Write(platform::Cp866FromUtf8("Вес\r\n"));
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "  Sorry, VGA or SVGA support only...\r\nВес\r\n");
  EXPECT_EQ(hook_calls, 2);
  console::SetAfterWriteHook(nullptr);
}

}  // namespace
