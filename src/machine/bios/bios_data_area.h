#pragma once
// The BIOS data area at 0040:0000, as DOS programs read it: the places the
// keyboard, video and timer services keep their state in.
#include <cstdint>

namespace machine::bios {

inline constexpr std::uint16_t kDataSegment = 0x0040;

namespace bda {
inline constexpr std::uint16_t kEquipment = 0x10;         // word: what INT 11h answers
inline constexpr std::uint16_t kMemoryKilobytes = 0x13;   // word: what INT 12h answers
inline constexpr std::uint16_t kShiftFlags = 0x17;        // byte: Shift, Ctrl, Alt, locks
inline constexpr std::uint16_t kShiftFlags2 = 0x18;       // byte: keys held
inline constexpr std::uint16_t kKeyBufferHead = 0x1A;     // word: offset in segment 40h
inline constexpr std::uint16_t kKeyBufferTail = 0x1C;     // word: offset in segment 40h
inline constexpr std::uint16_t kKeyBuffer = 0x1E;         // 16 words, to 3Dh
inline constexpr std::uint16_t kVideoMode = 0x49;         // byte
inline constexpr std::uint16_t kColumns = 0x4A;           // word
inline constexpr std::uint16_t kPageBytes = 0x4C;         // word
inline constexpr std::uint16_t kPageStart = 0x4E;         // word
inline constexpr std::uint16_t kCursorPositions = 0x50;   // 8 words: column low, row high
inline constexpr std::uint16_t kCursorShape = 0x60;       // word: end line low, start line high
inline constexpr std::uint16_t kActivePage = 0x62;        // byte
inline constexpr std::uint16_t kCrtcPort = 0x63;          // word: 3D4h
inline constexpr std::uint16_t kModeControl = 0x65;       // byte
inline constexpr std::uint16_t kPalette = 0x66;           // byte
inline constexpr std::uint16_t kTicks = 0x6C;             // dword: since midnight
inline constexpr std::uint16_t kMidnight = 0x70;          // byte: the day rolled over
inline constexpr std::uint16_t kBreakFlag = 0x71;         // byte: bit 7 after Ctrl+Break
inline constexpr std::uint16_t kKeyBufferStart = 0x80;    // word: 1Eh
inline constexpr std::uint16_t kKeyBufferEnd = 0x82;      // word: 3Eh
inline constexpr std::uint16_t kRowsLessOne = 0x84;       // byte
inline constexpr std::uint16_t kCharacterHeight = 0x85;   // word
inline constexpr std::uint16_t kKeyboardFlags3 = 0x96;    // byte: enhanced keyboard
}  // namespace bda

}  // namespace machine::bios
