// The video BIOS's palette and DAC functions (INT 10h 10h) and its
// character sets (INT 10h 1130h).
#include "machine/bios/bios_data_area.h"
#include "machine/bios/service_stubs.h"
#include "machine/bios/video_bios.h"
#include "machine/cpu/processor.h"

namespace machine::bios {

namespace {

using cpu::highByte;
using cpu::joinBytes;
using cpu::lowByte;
using cpu::Processor;
using cpu::Reg16;

// Indices that follow the 16 palette registers (00h-0Fh) in the same attribute controller.
constexpr std::uint8_t kOverscan = 0x11;
constexpr std::uint8_t kModeControl = 0x10;
constexpr std::uint8_t kColourSelect = 0x14;

}  // namespace

// Through the ports, as a program would: 3DAh first for the index.
void VideoBios::writeAttributeRegister(std::uint8_t index, std::uint8_t value) {
    display_.readPort(0x3DA);
    // One port takes first the index and then the value, so these two writes must stay in this
    // order with no other access to 3C0h between them.
    display_.writePort(0x3C0, index);
    display_.writePort(0x3C0, value);
    display_.readPort(0x3DA);
}

std::uint8_t VideoBios::readAttributeRegister(std::uint8_t index) {
    display_.readPort(0x3DA);
    display_.writePort(0x3C0, index);
    const std::uint8_t value = display_.readPort(0x3C1);
    // The single write to 3C0h has left the port waiting for a value. This read turns it back to
    // the index; without it a program's next index would be stored as a value.
    display_.readPort(0x3DA);
    return value;
}

void VideoBios::paletteService(Processor& p) {
    const std::uint16_t ax = p.reg(Reg16::AX), bx = p.reg(Reg16::BX), cx = p.reg(Reg16::CX), dx = p.reg(Reg16::DX);
    switch (lowByte(ax)) {
        case 0x00:
            // BL is the register and BH its value; a number above 14h is dropped.
            if (lowByte(bx) <= kColourSelect) writeAttributeRegister(lowByte(bx), highByte(bx));
            break;
        case 0x01:
            writeAttributeRegister(kOverscan, highByte(bx));
            break;
        case 0x03: {
            const std::uint8_t control = readAttributeRegister(kModeControl);
            // Bit 3 chooses between blinking and bright backgrounds. With control 0Ch, BL 0 writes
            // 04h and BL 1 writes 0Ch; a larger BL writes nothing.
            if (lowByte(bx) <= 1)
                writeAttributeRegister(kModeControl, static_cast<std::uint8_t>((control & ~0x08) | (lowByte(bx) << 3)));
            break;
        }
        case 0x07:
            // The reply goes into BH while BL keeps the caller's index; the mask holds the index
            // to five bits.
            p.setReg(Reg16::BX, joinBytes(readAttributeRegister(lowByte(bx) & 0x1F), lowByte(bx)));
            break;
        case 0x08:
            p.setReg(Reg16::BX, joinBytes(readAttributeRegister(kOverscan), lowByte(bx)));
            break;
        case 0x10:
            // The DAC takes red, green and blue in that order after the index, which here means
            // DH, CH, CL.
            display_.writePort(0x3C8, lowByte(bx));
            for (const std::uint8_t component : {highByte(dx), highByte(cx), lowByte(cx)})
                display_.writePort(0x3C9, component);
            break;
        case 0x15:
            // 3C7h sets the index for reading, 3C8h for writing. Each read of 3C9h moves on to the
            // next component, so green and blue are read in separate statements: C++ does not fix
            // the order in which the arguments of one call are evaluated.
            display_.writePort(0x3C7, lowByte(bx));
            p.setReg(Reg16::DX, joinBytes(display_.readPort(0x3C9), lowByte(dx)));
            p.setReg(Reg16::CX, joinBytes(display_.readPort(0x3C9), 0));
            p.setReg(Reg16::CX, joinBytes(highByte(p.reg(Reg16::CX)), display_.readPort(0x3C9)));
            break;
        case 0x1A: {
            const std::uint8_t select = readAttributeRegister(kColourSelect);
            const bool sixteenPages = (readAttributeRegister(kModeControl) & 0x80) != 0;
            // Mode control bit 7 divides the DAC into 16 pages of 16 colours instead of 4 pages of
            // 64. A colour select of 0Ch is page 12 with the bit set and page 3 without it.
            p.setReg(Reg16::BX, joinBytes(static_cast<std::uint8_t>(sixteenPages ? select & 0x0F : (select >> 2) & 3),
                                          sixteenPages ? 1 : 0));
            break;
        }
        default:
            paletteBlock(p, lowByte(ax));
            break;
    }
}

// The functions with a table at ES:DX: all 16 registers and the overscan
// (02h, 09h), a block of DAC colours (12h, 17h).
void VideoBios::paletteBlock(Processor& p, std::uint8_t function) {
    const std::uint16_t segment = p.segment(cpu::Segment::ES), table = p.reg(Reg16::DX);
    const std::uint16_t first = p.reg(Reg16::BX), count = p.reg(Reg16::CX);
    // Offsets wrap inside the segment: a table at FFFFh has its second byte at 0000h.
    const auto at = [table](int i) { return static_cast<std::uint16_t>(table + i); };
    switch (function) {
        case 0x02:
            for (std::uint8_t i = 0; i < 16; ++i) writeAttributeRegister(i, p.readByte(segment, at(i)));
            writeAttributeRegister(kOverscan, p.readByte(segment, at(16)));
            break;
        case 0x09:
            for (std::uint8_t i = 0; i < 16; ++i) p.writeByte(segment, at(i), readAttributeRegister(i));
            p.writeByte(segment, at(16), readAttributeRegister(kOverscan));
            break;
        case 0x12:
            display_.writePort(0x3C8, lowByte(first));
            // Three bytes make a colour, and the loop ends with the count or after colour 255.
            // From colour 250 with a count of 10, i / 3 stops at 5, so 18 bytes are read. A first
            // colour above 255 moves nothing.
            for (int i = 0; i < 3 * count && first + i / 3 < 256; ++i)
                display_.writePort(0x3C9, p.readByte(segment, at(i)));
            break;
        case 0x17:
            display_.writePort(0x3C7, lowByte(first));
            for (int i = 0; i < 3 * count && first + i / 3 < 256; ++i)
                p.writeByte(segment, at(i), display_.readPort(0x3C9));
            break;
        default:
            break;
    }
}

// 1130h: ES:BP the character set BH asks for, CX its height, DL the rows
// less one.
void VideoBios::fontService(Processor& p) {
    if (lowByte(p.reg(Reg16::AX)) != 0x30) return;
    const std::uint8_t which = highByte(p.reg(Reg16::BX));
    std::uint16_t segment = kStubSegment, offset = 0;
    switch (which) {
        case 0x00:
        case 0x01: {
            const std::uint32_t vector = which == 0 ? 0x1F * 4 : 0x43 * 4;
            // A vector is stored low byte first, offset before segment: 1Fh lies at 7Ch and 43h at
            // 10Ch. Read at the time of the call, it gives a program's own set if the program has
            // changed the vector.
            offset = joinBytes(byteAt(vector + 1), byteAt(vector));
            segment = joinBytes(byteAt(vector + 3), byteAt(vector + 2));
            break;
        }
        case 0x02:
        case 0x05:
            offset = kFont8x14;
            break;
        case 0x03:
            offset = kFont8x8;
            break;
        case 0x04:
            // The upper half, from character 128 on: BE00h + 400h = C200h.
            offset = kFont8x8 + 128 * 8;
            break;
        case 0x06:
        case 0x07:
            offset = kFont8x16;
            break;
        default:
            return;
    }
    p.setSegment(cpu::Segment::ES, segment);
    p.setReg(Reg16::BP, offset);
    // The height is the one the data area holds, whichever set BH asked for.
    p.setReg(Reg16::CX, dataWord(bda::kCharacterHeight));
    p.setReg(Reg16::DX, joinBytes(highByte(p.reg(Reg16::DX)), dataByte(bda::kRowsLessOne)));
}

// The 8 x 16 set as it is, the 8 x 14 set without its top and bottom
// lines, the 8 x 8 set with each pair of lines overlaid.
void VideoBios::installFonts() {
    const std::uint32_t rom = static_cast<std::uint32_t>(kStubSegment) << 4;
    // The sets lie end to end: 256 glyphs of 16 bytes fill A000h-AFFFh, of 14 bytes B000h-BDFFh,
    // of 8 bytes BE00h-C5FFh. A larger glyph would run into the next set.
    memory_.write(rom + kFont8x16, kCharacterSet);
    for (std::uint32_t c = 0; c < 256; ++c) {
        const std::uint8_t* glyph = &kCharacterSet[c * 16];
        memory_.write(rom + kFont8x14 + c * 14, std::span<const std::uint8_t>(glyph + 1, 14));
        std::uint8_t eight[8];
        for (int line = 0; line < 8; ++line)
            eight[line] = static_cast<std::uint8_t>(glyph[2 * line] | glyph[2 * line + 1]);
        memory_.write(rom + kFont8x8 + c * 8, eight);
    }
}

}  // namespace machine::bios
