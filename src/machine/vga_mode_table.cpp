// The register values of the modes a program can set: 01h and 03h (text),
// 12h (640 x 480, 16 colours in planes) and 13h (320 x 200, 256 colours
// chained).
#include "machine/vga_program_display.h"

namespace machine {

namespace {

// Maps the 16 colours to entries of the 64-colour DAC. Colour 6 goes to 0x14 for brown rather than
// dark yellow, and colours 8-15 set bits 3-5, which add one third to every component.
constexpr std::array<std::uint8_t, 16> kSixteenColourPalette = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                                                0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};

// The values that vary with the mode. valuesOf fills them by position, so the field order must
// match its lists.
struct ModeValues {
    std::uint8_t mapMask;
    std::uint8_t memoryMode;
    std::uint8_t graphicsMode;
    std::uint8_t graphicsMisc;
    std::uint8_t dontCare;
    std::uint8_t attributeMode;
    std::uint8_t maximumScanLine;
    std::uint8_t offset;
};

ModeValues valuesOf(std::uint8_t mode) {
    switch (mode) {
        case 0x12:
            return {0x0F, 0x06, 0x00, 0x05, 0x0F, 0x01, 0x40, 0x28};
        case 0x13:
            return {0x0F, 0x0E, 0x40, 0x05, 0x0F, 0x41, 0x41, 0x28};
        case 0x01:
            return {0x03, 0x02, 0x10, 0x0E, 0x00, 0x0C, 0x4F, 0x14};
        // Serves mode 03h and any number not listed. Mode 01h differs from it just in the offset,
        // half as large for half the columns.
        default:
            return {0x03, 0x02, 0x10, 0x0E, 0x00, 0x0C, 0x4F, 0x28};
    }
}

}  // namespace

void ProgramDisplay::loadModeRegisters(std::uint8_t mode) {
    const ModeValues v = valuesOf(mode);
    VgaRegisters& r = registers_;
    r.sequencer = {0x03, 0x01, v.mapMask, 0x00, v.memoryMode};
    // The closing 0xFF is the bit mask, which lets all eight pixels of a written byte change.
    r.graphics = {0, 0, 0, 0, 0, v.graphicsMode, v.graphicsMisc, v.dontCare, 0xFF};
    r.attribute.fill(0);
    // In mode 13h the sixteen entries map to themselves, since its DAC holds the 16 default
    // colours at 0-15. The other modes need the table that suits the 64-colour DAC, so this choice
    // and the loadDefaultDac call below must agree.
    for (std::size_t i = 0; i < 16; ++i)
        r.attribute[i] = mode == 0x13 ? static_cast<std::uint8_t>(i) : kSixteenColourPalette[i];
    r.attribute[attribute::kModeControl] = v.attributeMode;
    r.attribute[attribute::kPlaneEnable] = 0x0F;
    // The next write to port 3C0h is then taken as an index.
    r.attributeTakesData = false;
    r.crtc.fill(0);
    r.crtc[0x09] = v.maximumScanLine;
    r.crtc[0x13] = v.offset;
    r.crtc[crtc::kCursorStart] = 0x0D;
    r.crtc[crtc::kCursorEnd] = 0x0E;
    r.pixelMask = 0xFF;
    r.dacReading = false;
    r.dacWriteIndex = r.dacReadIndex = 0;
    r.dacWriteComponent = r.dacReadComponent = 0;
    loadDefaultDac(r, mode == 0x13);
}

}  // namespace machine
