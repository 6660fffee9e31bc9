// The bits of a value as another type of the same size, as std::bit_cast gives them. Some
// standard libraries (the WebAssembly toolchain's) lack std::bit_cast; the compiler built-in
// behind it is in every compiler this project builds with.
#pragma once

namespace support {

template <typename To, typename From>
constexpr To BitCast(const From& from) noexcept {
  static_assert(sizeof(To) == sizeof(From));
  return __builtin_bit_cast(To, from);
}

}  // namespace support
