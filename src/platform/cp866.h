// Code page 866 <-> UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Unicode code point of a code-page-866 byte.
char32_t UnicodeFromCp866(unsigned char byte);

// Converts UTF-8 text to code page 866; characters it lacks become '?'.
std::string Cp866FromUtf8(std::string_view utf8);

std::string Utf8FromCp866(std::string_view cp866);

}  // namespace platform
