#pragma once
// The registers a DOS program reaches on the display adapter: sequencer,
// graphics controller, attribute controller, CRT controller and the DAC,
// with the index each port pair goes through. Plain state; the program's
// display (vga_program_display.h) answers the ports with it.
#include <array>
#include <cstdint>

namespace machine {

namespace sequencer {
inline constexpr std::size_t kMapMask = 2;
inline constexpr std::size_t kMemoryMode = 4;  // bit 3: chain 4
}  // namespace sequencer

namespace graphics {
inline constexpr std::size_t kSetReset = 0;
inline constexpr std::size_t kEnableSetReset = 1;
inline constexpr std::size_t kColourCompare = 2;
inline constexpr std::size_t kRotate = 3;  // bits 0-2 the count, 3-4 the function
inline constexpr std::size_t kReadMap = 4;
inline constexpr std::size_t kMode = 5;  // bits 0-1 write mode, bit 3 read mode
inline constexpr std::size_t kMisc = 6;  // bit 0 graphics, bits 2-3 memory map
inline constexpr std::size_t kColourDontCare = 7;
inline constexpr std::size_t kBitMask = 8;
}  // namespace graphics

namespace attribute {
inline constexpr std::size_t kModeControl = 0x10;  // bit 3: bit 7 of an attribute blinks
inline constexpr std::size_t kOverscan = 0x11;
inline constexpr std::size_t kPlaneEnable = 0x12;
inline constexpr std::size_t kColourSelect = 0x14;
}  // namespace attribute

namespace crtc {
inline constexpr std::size_t kCursorStart = 0x0A;  // bit 5 hides the cursor
inline constexpr std::size_t kCursorEnd = 0x0B;
inline constexpr std::size_t kStartHigh = 0x0C;
inline constexpr std::size_t kStartLow = 0x0D;
inline constexpr std::size_t kCursorHigh = 0x0E;
inline constexpr std::size_t kCursorLow = 0x0F;
}  // namespace crtc

struct VgaRegisters {
    std::uint8_t miscOutput = 0x67;

    std::uint8_t sequencerIndex = 0;
    std::array<std::uint8_t, 5> sequencer{};

    std::uint8_t graphicsIndex = 0;
    std::array<std::uint8_t, 9> graphics{};

    // 3C0h takes an index and data in turn; reading 3DAh sets it back to
    // the index.
    bool attributeTakesData = false;
    std::uint8_t attributeIndex = 0;
    std::array<std::uint8_t, 21> attribute{};

    std::uint8_t crtcIndex = 0;
    std::array<std::uint8_t, 25> crtc{};

    // 256 colours of three 6-bit components; a port access moves through
    // the components and on to the next colour.
    std::array<std::uint8_t, 256 * 3> dac{};
    std::uint8_t pixelMask = 0xFF;
    std::uint8_t dacWriteIndex = 0;
    std::uint8_t dacReadIndex = 0;
    int dacWriteComponent = 0;
    int dacReadComponent = 0;
    bool dacReading = false;

    std::uint16_t startAddress() const {
        return static_cast<std::uint16_t>(crtc[crtc::kStartHigh] << 8 | crtc[crtc::kStartLow]);
    }
    std::uint16_t cursorAddress() const {
        return static_cast<std::uint16_t>(crtc[crtc::kCursorHigh] << 8 | crtc[crtc::kCursorLow]);
    }
    bool graphicsMode() const { return (graphics[graphics::kMisc] & 1) != 0; }
    bool chained() const { return (sequencer[sequencer::kMemoryMode] & 0x08) != 0; }
};

// The DAC's 256 colours after a mode is set: the 64 colours of the 16-colour
// modes' attribute palette first, or in the 256-colour mode its own table.
void loadDefaultDac(VgaRegisters& registers, bool forTwoHundredFiftySixColours);

}  // namespace machine
