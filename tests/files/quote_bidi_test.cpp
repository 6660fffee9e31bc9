// Text quoted for a message cannot turn the rest of the line around: the controls that embed,
// override or isolate a direction of writing are escaped byte by byte, as control bytes are, and
// their printable neighbours are kept.
#include <gtest/gtest.h>

#include <string>

#include "files/quote.h"

namespace {

TEST(Quoted, EscapesTheControlsOfWritingDirection) {
  struct TCase {
    const char* name;
    std::string text;
    std::string quoted;
  };
  const TCase cases[] = {
      {"left-to-right embedding U+202A", "a\u202Ab", "'a\\xe2\\x80\\xaab'"},
      {"right-to-left embedding U+202B", "a\u202Bb", "'a\\xe2\\x80\\xabb'"},
      {"pop directional formatting U+202C", "a\u202Cb", "'a\\xe2\\x80\\xacb'"},
      {"left-to-right override U+202D", "a\u202Db", "'a\\xe2\\x80\\xadb'"},
      {"right-to-left override U+202E", "gnp.\u202Eexe", "'gnp.\\xe2\\x80\\xaeexe'"},
      {"left-to-right isolate U+2066", "a\u2066b", "'a\\xe2\\x81\\xa6b'"},
      {"right-to-left isolate U+2067", "a\u2067b", "'a\\xe2\\x81\\xa7b'"},
      {"first strong isolate U+2068", "a\u2068b", "'a\\xe2\\x81\\xa8b'"},
      {"pop directional isolate U+2069", "a\u2069b", "'a\\xe2\\x81\\xa9b'"},
      {"paragraph separator U+2029 stays", "a\u2029b", "'a\u2029b'"},
      {"narrow no-break space U+202F stays", "a\u202Fb", "'a\u202Fb'"},
      {"invisible plus U+2064 stays", "a\u2064b", "'a\u2064b'"},
      {"inhibit symmetric swapping U+206A stays", "a\u206Ab", "'a\u206Ab'"},
      {"Hebrew stays", "\u05D0\u05D1", "'\u05D0\u05D1'"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(files::Quoted(c.text), c.quoted);
  }
}

}  // namespace
