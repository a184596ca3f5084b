#pragma once
// Names as DOS keeps them: the 8.3 form a path's every name must fit, the
// 11 blank-padded bytes of a file control block, and the parse of a file
// name into an FCB (INT 21h function 29h, and the two FCBs of a PSP).
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace platform::dos_kernel {

// A name of up to 8 characters with an extension of up to 3 after one dot
// ("." and ".." too); false for longer names and refused characters.
bool fitsEightDotThree(std::string_view name);
// "readme.txt" -> "README  TXT"; the name must fit 8.3.
std::string paddedName(std::string_view name);
// Whether an 11-byte padded name matches a pattern in the same form ('?'
// matches any character, a blank too).
bool matchesPadded(std::string_view name11, std::string_view pattern11);
// "*.C" -> "????????C  ": a search name in 8.3 form as a padded pattern.
std::string paddedPattern(std::string_view name);

struct FcbParse {
    std::uint8_t result = 0;  // 0 no wildcard, 1 wildcards, FFh a bad drive
    std::size_t consumed = 0;  // characters of the text taken
    std::uint8_t drive = 0;    // 0 the current drive, 1 A:, 2 B:, ...
    std::string name11 = std::string(11, ' ');
};
// `flags` as AL of function 29h: bit 0 skips leading separators, bits 1-3
// keep the drive, name and extension already in `previous` when the text
// gives none.
FcbParse parseFcbName(std::string_view text, std::uint8_t flags, const FcbParse& previous,
                      const std::function<bool(char)>& driveMapped);

}  // namespace platform::dos_kernel
