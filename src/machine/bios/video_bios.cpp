/*
 * Answers INT 10h by keeping two things in step: the BIOS data area, which programs read directly,
 * and the display with its CRTC registers. service picks the function from AH and hands the rest
 * of the registers on. The mode, columns, active page and cursor positions are read back from
 * emulated memory, so a program that writes there changes what later calls do. A mode change goes
 * to the display first and is noted in the data area only once the display has taken it. install
 * is a separate step from construction and puts the service and the font vectors in place.
 */
#include "machine/bios/video_bios.h"

#include "machine/bios/bios_data_area.h"
#include "machine/bios/service_stubs.h"
#include "machine/cpu/processor.h"

namespace machine::bios {

namespace {

using cpu::highByte;
using cpu::joinBytes;
using cpu::lowByte;
using cpu::Processor;
using cpu::Reg16;

// The linear address of the data area: a real-mode segment times 16.
constexpr std::uint32_t kDataArea = static_cast<std::uint32_t>(kDataSegment) << 4;

struct ModeLayout {
    std::uint16_t columns;
    std::uint8_t rows;
    std::uint16_t pageBytes;
    std::uint8_t cellHeight;
};

// Text pages are rounded up to a power of two: 80 x 25 cells of two bytes are 4000, kept as 1000h.
// Graphics pages are exact: 80 bytes x 480 lines is 9600h, 320 x 200 is FA00h. Rows times cell
// height gives the lines in graphics, 30 x 16 = 480 and 25 x 8 = 200.
ModeLayout layoutOf(std::uint8_t shown) {
    switch (shown) {
        case 0x01:
            return {40, 25, 0x0800, 16};
        case 0x12:
            return {80, 30, 0x9600, 16};
        case 0x13:
            return {40, 25, 0xFA00, 8};
        default:
            return {80, 25, 0x1000, 16};
    }
}

// Modes 00h and 02h are the colour modes 01h and 03h without colour burst:
// the same on a VGA.
std::uint8_t shownMode(std::uint8_t mode) {
    if (mode == 0x00) return 0x01;
    if (mode == 0x02) return 0x03;
    return mode;
}

}  // namespace

// The display is already in some mode here, so the data area is filled from it without a mode set.
VideoBios::VideoBios(ConventionalMemory& memory, ProgramDisplay& display) : memory_(memory), display_(display) {
    installFonts();
    noteMode(display.mode());
}

void VideoBios::install(Processor& processor) {
    processor.setService(
        0x10, [this](Processor& p) { service(p); }, kStubSegment, stubOffset(0x10));
    // A vector is four bytes from address 0, the offset first and then the segment, each low byte
    // first: vector 43h is at 10Ch.
    const auto setVector = [this](std::uint8_t vector, std::uint16_t offset) {
        const std::uint32_t at = static_cast<std::uint32_t>(vector) * 4;
        setByteAt(at, lowByte(offset));
        setByteAt(at + 1, highByte(offset));
        setByteAt(at + 2, lowByte(kStubSegment));
        setByteAt(at + 3, highByte(kStubSegment));
    };
    // INT 1Fh points at the upper half of the 8 x 8 font: characters 128 and up, 8 bytes each.
    setVector(0x1F, kFont8x8 + 128 * 8);
    setVector(0x43, display_.mode() == 0x13 ? kFont8x8 : kFont8x16);
}

void VideoBios::setByteAt(std::uint32_t address, std::uint8_t value) {
    const std::uint8_t bytes[1] = {value};
    memory_.write(address, bytes);
}

std::uint8_t VideoBios::dataByte(std::uint16_t offset) const { return byteAt(kDataArea + offset); }
void VideoBios::setDataByte(std::uint16_t offset, std::uint8_t value) { setByteAt(kDataArea + offset, value); }
std::uint16_t VideoBios::dataWord(std::uint16_t offset) const {
    return joinBytes(dataByte(static_cast<std::uint16_t>(offset + 1)), dataByte(offset));
}
void VideoBios::setDataWord(std::uint16_t offset, std::uint16_t value) {
    setDataByte(offset, lowByte(value));
    setDataByte(static_cast<std::uint16_t>(offset + 1), highByte(value));
}

// The registers are copied before the switch, so a case that writes one still tests what the
// program passed in.
void VideoBios::service(Processor& p) {
    const std::uint16_t ax = p.reg(Reg16::AX), bx = p.reg(Reg16::BX), cx = p.reg(Reg16::CX), dx = p.reg(Reg16::DX);
    switch (highByte(ax)) {
        case 0x00:
            setMode(lowByte(ax));
            break;
        case 0x01:
            setCursorShape(cx);
            break;
        case 0x02:
            setCursor(highByte(bx), {highByte(dx), lowByte(dx)});
            break;
        // DX takes the row in DH and the column in DL; CX takes the shape as the program set it,
        // not as stretched for the CRTC.
        case 0x03: {
            const Position at = cursor(highByte(bx));
            p.setReg(Reg16::DX, joinBytes(static_cast<std::uint8_t>(at.row), static_cast<std::uint8_t>(at.column)));
            p.setReg(Reg16::CX, dataWord(bda::kCursorShape));
            break;
        }
        case 0x05:
            setActivePage(lowByte(ax));
            break;
        case 0x06:
        case 0x07:
            scroll(highByte(ax) == 0x06, lowByte(ax), highByte(bx), {highByte(cx), lowByte(cx)},
                   {highByte(dx), lowByte(dx)});
            break;
        case 0x08:
        case 0x09:
        case 0x0A:
            characterService(p, highByte(ax));
            break;
        case 0x0C: {
            // Bit 7 combines with the pixel in 16 colours; 256 colours take the whole byte.
            const bool all = display_.mode() == 0x13;
            display_.plot(cx, dx, all ? lowByte(ax) : lowByte(ax) & 0x7F, !all && (lowByte(ax) & 0x80) != 0);
            break;
        }
        case 0x0D:
            p.setReg(Reg16::AX, joinBytes(highByte(ax), display_.pixelAt(cx, dx)));
            break;
        case 0x0E:
            teletypeOn(activePage(), lowByte(ax), lowByte(bx));
            break;
        // AL is the mode number as noted, so a program that set mode 02h reads 02h back although
        // the display shows 03h.
        case 0x0F:
            p.setReg(Reg16::AX, joinBytes(static_cast<std::uint8_t>(columns()), dataByte(bda::kVideoMode)));
            p.setReg(Reg16::BX, joinBytes(activePage(), lowByte(bx)));
            break;
        case 0x10:
            paletteService(p);
            break;
        case 0x11:
            fontService(p);
            break;
        case 0x12:
            if (lowByte(bx) == 0x10) {
                p.setReg(Reg16::BX, 0x0003);  // colour, 256 KiB
                p.setReg(Reg16::CX, 0x0009);  // no feature bits, the switches of a colour display
            }
            break;
        case 0x13:
            writeString(p);
            break;
        case 0x1A:
            // 1Ah in AL tells the program that the function exists. The next test uses the copy of
            // AX, so it still sees the subfunction asked for.
            if (lowByte(ax) <= 0x01) p.setReg(Reg16::AX, joinBytes(highByte(ax), 0x1A));
            if (lowByte(ax) == 0x00) p.setReg(Reg16::BX, 0x0008);  // a VGA with a colour display, none second
            break;
        default:
            break;
    }
}

// Bit 7 asks to keep the picture memory and is not part of the number: 83h is mode 03h with the
// memory kept. When the display refuses the mode, the data area and the font vector stay as they
// were.
bool VideoBios::setMode(std::uint8_t mode) {
    const auto requested = static_cast<std::uint8_t>(mode & 0x7F);
    if (!display_.setMode(shownMode(requested), (mode & 0x80) != 0)) return false;
    noteMode(requested);
    const std::uint16_t font = requested == 0x13 ? kFont8x8 : kFont8x16;
    setByteAt(0x43 * 4, lowByte(font));
    setByteAt(0x43 * 4 + 1, highByte(font));
    setByteAt(0x43 * 4 + 2, lowByte(kStubSegment));
    setByteAt(0x43 * 4 + 3, highByte(kStubSegment));
    return true;
}

// Stores the number asked for, but takes the layout from the mode shown in its place. It fills the
// data area only and writes no CRTC register.
void VideoBios::noteMode(std::uint8_t mode) {
    const ModeLayout layout = layoutOf(shownMode(mode));
    setDataByte(bda::kVideoMode, mode);
    setDataWord(bda::kColumns, layout.columns);
    setDataWord(bda::kPageBytes, layout.pageBytes);
    setDataWord(bda::kPageStart, 0);
    // One word for each of eight pages, so every cursor starts at the top left.
    for (std::uint16_t page = 0; page < 8; ++page)
        setDataWord(static_cast<std::uint16_t>(bda::kCursorPositions + 2 * page), 0);
    setDataWord(bda::kCursorShape, 0x0607);
    setDataByte(bda::kActivePage, 0);
    setDataWord(bda::kCrtcPort, 0x3D4);
    setDataByte(bda::kModeControl, textMode() ? 0x29 : 0x1E);
    setDataByte(bda::kPalette, 0x30);
    setDataByte(bda::kRowsLessOne, static_cast<std::uint8_t>(layout.rows - 1));
    setDataWord(bda::kCharacterHeight, layout.cellHeight);
}

// The page wraps at eight, so 9 reads page 1. The stored word has the row in its high byte.
VideoBios::Position VideoBios::cursor(std::uint8_t page) const {
    const std::uint16_t at = dataWord(static_cast<std::uint16_t>(bda::kCursorPositions + 2 * (page & 7)));
    return {highByte(at), lowByte(at)};
}

void VideoBios::setCursor(std::uint8_t page, Position at) {
    page &= 7;
    setDataWord(static_cast<std::uint16_t>(bda::kCursorPositions + 2 * page),
                joinBytes(static_cast<std::uint8_t>(at.row), static_cast<std::uint8_t>(at.column)));
    // A hidden page's cursor is only remembered; setActivePage puts it on the screen when the page
    // is shown.
    if (page != activePage()) return;
    // The CRTC counts cells, not bytes, hence the half. On page 1 of 80 columns, row 2 and column
    // 5 give 2048 + 160 + 5 = 2213, so 08h and A5h are written.
    const auto address = static_cast<std::uint16_t>(dataWord(bda::kPageStart) / 2 + at.row * columns() + at.column);
    writeCrtc(0x0E, highByte(address));
    writeCrtc(0x0F, lowByte(address));
}

// Shapes within 8 lines are the old adapters' and are stretched to the
// 16 lines of the cell.
void VideoBios::setCursorShape(std::uint16_t shape) {
    // Kept unstretched, so that function 03h returns the value the program gave.
    setDataWord(bda::kCursorShape, shape);
    int start = highByte(shape) & 0x1F, end = lowByte(shape) & 0x1F;
    // Bit 5 of the start byte hides the cursor; such a shape is passed on without stretching.
    if ((highByte(shape) & 0x20) == 0 && start <= 7 && end <= 7 && cellHeight() == 16) {
        start = start == 0 ? 0 : start * 2 + 1;
        end = end * 2 + (start > end * 2 ? 1 : 0);
    }
    writeCrtc(0x0A, static_cast<std::uint8_t>((highByte(shape) & 0x20) | start));
    writeCrtc(0x0B, static_cast<std::uint8_t>(end));
}

void VideoBios::setActivePage(std::uint8_t page) {
    // Outside text mode, or for a page above 7, the call changes nothing.
    if (!textMode() || page > 7) return;
    setDataByte(bda::kActivePage, page);
    const auto start = static_cast<std::uint16_t>(page * dataWord(bda::kPageBytes));
    setDataWord(bda::kPageStart, start);
    writeCrtc(0x0C, highByte(static_cast<std::uint16_t>(start / 2)));
    writeCrtc(0x0D, lowByte(static_cast<std::uint16_t>(start / 2)));
    // Must follow the writes of the active page and page start: setCursor compares against the one
    // and computes the address from the other.
    setCursor(page, cursor(page));
}

// The index port selects the register that the data port then writes, so the order matters.
void VideoBios::writeCrtc(std::uint8_t index, std::uint8_t value) {
    display_.writePort(0x3D4, index);
    display_.writePort(0x3D5, value);
}

}  // namespace machine::bios
