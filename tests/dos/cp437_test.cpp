// Code page 437 to Unicode and back.
#include "dos/cp437.h"

#include <gtest/gtest.h>

namespace {

TEST(Cp437, EveryByteComesBackFromItsCharacter) {
    // Two bytes with one character would send text typed on the host to
    // the wrong glyph.
    for (int code = 0; code < 256; ++code)
        EXPECT_EQ(dos::unicodeToCp437(dos::kCp437ToUnicode[static_cast<std::size_t>(code)]), code) << code;
}

TEST(Cp437, CharactersOutsideTheCodePageHaveNoByte) {
    struct Case {
        char32_t character;
        int code;
    };
    const Case cases[] = {
        {U'A', 0x41},     {U'~', 0x7E},       {U'\x00E9', 0x82},  {U'\x2502', 0xB3},
        {U'\x263A', 0x01}, {U'\x00A0', 0xFF}, {U'\x20AC', -1},    {U'\x00C0', -1},
        {U'\x1F600', -1},  {U'\x2302', 0x7F},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dos::unicodeToCp437(c.character), c.code) << static_cast<unsigned>(c.character);
}

}  // namespace
