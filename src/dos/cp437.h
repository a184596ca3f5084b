#pragma once
// Code page 437, the character set of the PC: byte to Unicode and back.
#include <array>
#include <cstdint>

namespace dos {

extern const std::array<char32_t, 256> kCp437ToUnicode;

// The code page 437 byte for a Unicode character, or -1 when it has none.
int unicodeToCp437(char32_t c);

}  // namespace dos
