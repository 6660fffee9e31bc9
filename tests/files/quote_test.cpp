// Text quoted for a message: one line, nothing a terminal would act on, and a bounded length.
#include "files/quote.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Adds the quotes and nothing else, so the expected texts are built without the escaping under
// test.
std::string InQuotes(const std::string& text) {
  std::string quoted(1, '\'');
  quoted += text;
  quoted += '\'';
  return quoted;
}

TEST(Quoted, EscapesWhatATerminalWouldActOnAndKeepsPrintableText) {
  struct TCase {
    const char* name;
    std::string text;
    std::string quoted;
  };
  // Malformed UTF-8 is escaped byte by byte, while valid printable characters stay. The limit
  // counts the bytes between the quotes: after 199 letters, a two-byte character or the escape \n
  // would make 201, so it is dropped whole and "..." follows. Some literals are split because a
  // hex escape swallows every hex digit after it: "\xa0b" would be read as one number.
  const TCase cases[] = {
      {"plain", "out/screen.png", "'out/screen.png'"},
      {"empty", "", "''"},
      {"line feed", "nope\nx/a.png", "'nope\\nx/a.png'"},
      {"carriage return and tab", "a\rb\tc", "'a\\rb\\tc'"},
      {"escape sequence", "\x1b[31mred", "'\\x1b[31mred'"},
      {"other controls", std::string("\x01\x7f", 2) + std::string(1, '\0'), "'\\x01\\x7f\\x00'"},
      {"backslash", "a\\nb", "'a\\\\nb'"},
      {"Cyrillic", "Диаметр", "'Диаметр'"},
      {"no-break space",
       "a\xc2\xa0"
       "b",
       "'a\xc2\xa0"
       "b'"},
      {"four-byte character", "\xf0\x9f\x98\x80", "'\xf0\x9f\x98\x80'"},
      {"C1 control (CSI)",
       "\xc2\x9b"
       "31m",
       "'\\xc2\\x9b31m'"},
      {"stray byte", "\xff", "'\\xff'"},
      {"lone continuation byte", "\x80", "'\\x80'"},
      {"overlong form", "\xe0\x80\xaf", "'\\xe0\\x80\\xaf'"},
      {"surrogate", "\xed\xa0\x80", "'\\xed\\xa0\\x80'"},
      {"above U+10FFFF", "\xf4\x90\x80\x80", "'\\xf4\\x90\\x80\\x80'"},
      {"cut sequence at the end", "a\xd0", "'a\\xd0'"},
      {"200 bytes", std::string(200, 'x'), InQuotes(std::string(200, 'x'))},
      {"201 bytes", std::string(201, 'x'), InQuotes(std::string(200, 'x') + "...")},
      {"a character is not split", std::string(199, 'x') + "Д",
       InQuotes(std::string(199, 'x') + "...")},
      {"an escape is not split", std::string(199, 'x') + "\n",
       InQuotes(std::string(199, 'x') + "...")},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(files::Quoted(c.text), c.quoted);
  }
}

TEST(Quoted, AHugeTextOfControlsBecomesOneShortLine) {
  const std::string quoted = files::Quoted(std::string(100000, '\n'));
  // The 5 extra bytes are the two quotes and the three dots. Each line feed takes two bytes when
  // escaped, so at most 100 of the 100000 fit within 200 bytes.
  EXPECT_LE(quoted.size(), files::kMaxQuotedBytes + 5);
  EXPECT_EQ(quoted.find('\n'), std::string::npos);
}

}  // namespace
