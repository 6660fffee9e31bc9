// Text from the command line or the file system, made safe to show in a one-line message.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace files {

// At most this many bytes of a quoted text are shown; a longer one is cut and ends in "...".
inline constexpr std::size_t kMaxQuotedBytes = 200;

// `text` in single quotes, with every byte that a terminal could act on written as an escape:
// control characters (C0, DEL and the C1 range), the controls of writing direction (U+202A to
// U+202E, U+2066 to U+2069), bytes that are not valid UTF-8, and the backslash that starts an
// escape. \n, \r and \t keep their short forms; others read \xNN.
std::string Quoted(std::string_view text);

}  // namespace files
