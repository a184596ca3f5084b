// The video BIOS's characters: cells, glyphs in the graphics modes,
// scrolling, teletype and the string writer.
#include <algorithm>

#include "machine/bios/bios_data_area.h"
#include "machine/bios/video_bios.h"
#include "machine/cpu/processor.h"

namespace machine::bios {

namespace {

using cpu::highByte;
using cpu::lowByte;
using cpu::Processor;
using cpu::Reg16;

constexpr std::uint32_t kTextStart = 0xB8000;

}  // namespace

// An offset from the start of text memory, two bytes to a cell. With pages of 1000h bytes and 80
// columns, page 1, row 2, column 5 is 1000h + 2 * 165 = 114Ah. The mask keeps the page within 0-7.
std::uint32_t VideoBios::cellAddress(std::uint8_t page, Position at) const {
    return static_cast<std::uint32_t>((page & 7) * dataWord(bda::kPageBytes) + 2 * (at.row * columns() + at.column));
}

// The attribute comes back in the high byte and the character in the low one, as INT 10h 08h
// returns them in AX. The graphics modes have no cells to read and give 0.
std::uint16_t VideoBios::characterAt(std::uint8_t page, Position at) const {
    if (!textMode()) return 0;
    const std::uint32_t offset = cellAddress(page, at);
    return static_cast<std::uint16_t>(display_.textByte(offset + 1) << 8 | display_.textByte(offset));
}

void VideoBios::putCharacter(std::uint8_t page, Position at, std::uint8_t character, std::uint8_t attribute,
                             bool withAttribute) {
    // A position off the screen is ignored, so callers may pass one without harm to other cells.
    if (at.row < 0 || at.row >= rows() || at.column < 0 || at.column >= columns()) return;
    if (!textMode()) {
        // A glyph needs a colour, so `withAttribute` has no effect in the graphics modes, and
        // neither has the page.
        drawGlyph(at, character, attribute);
        return;
    }
    const std::uint32_t address = kTextStart + cellAddress(page, at);
    display_.write(address, character);
    // Without the attribute the cell keeps the colours it had.
    if (withAttribute) display_.write(address + 1, attribute);
}

// The glyph in the colour's low bits on black, or (bit 7, 16 colours)
// combined with what is there.
void VideoBios::drawGlyph(Position at, std::uint8_t character, std::uint8_t colour) {
    const int height = cellHeight();
    // In mode 13h bit 7 belongs to the 256-colour number, so it cannot ask for the combination
    // there.
    const bool exclusiveOr = (colour & 0x80) != 0 && display_.mode() != 0x13;
    const auto ink = static_cast<std::uint8_t>(display_.mode() == 0x13 ? colour : colour & 0x0F);
    const std::uint8_t* glyph = &kCharacterSet[static_cast<std::size_t>(character) * 16];
    for (int line = 0; line < height; ++line) {
        const std::uint8_t bits =
            height == 16 ? glyph[line] : static_cast<std::uint8_t>(glyph[2 * line] | glyph[2 * line + 1]);
        // Bit 7 is the leftmost dot. In exclusive-or the clear bits leave the picture alone, so
        // drawing the same glyph twice brings back what was there; otherwise they are painted
        // black.
        for (int dot = 0; dot < 8; ++dot) {
            const int x = at.column * 8 + dot, y = at.row * height + line;
            if ((bits & (0x80 >> dot)) != 0)
                display_.plot(x, y, ink, exclusiveOr);
            else if (!exclusiveOr)
                display_.plot(x, y, 0);
        }
    }
}

void VideoBios::characterService(Processor& p, std::uint8_t function) {
    const std::uint16_t ax = p.reg(Reg16::AX), bx = p.reg(Reg16::BX);
    const std::uint8_t page = highByte(bx);
    const Position at = cursor(page);
    // 08h reads the cell under the cursor of the page in BH, which need not be the active one.
    if (function == 0x08) {
        p.setReg(Reg16::AX, characterAt(page, at));
        return;
    }
    // Written on along the page, the cursor staying where it is.
    const int first = at.row * columns() + at.column, end = std::min(first + p.reg(Reg16::CX), rows() * columns());
    // Counting cells in one number carries the run over row ends, and `end` stops it at the last
    // cell. On 80 x 25 from row 24, column 70, a count of 20 gives cells 1990 to 1999, ten
    // characters. Only 09h sets the attribute in text modes.
    for (int cell = first; cell < end; ++cell)
        putCharacter(page, {cell / columns(), cell % columns()}, lowByte(ax), lowByte(bx),
                     function == 0x09 || !textMode());
}

// Both columns are included. Text is copied as character and attribute together, graphics pixel by
// pixel over the height of a cell.
void VideoBios::copyRow(int from, int to, int firstColumn, int lastColumn) {
    if (textMode()) {
        const std::uint8_t page = activePage();
        for (int column = firstColumn; column <= lastColumn; ++column) {
            const std::uint16_t cell = characterAt(page, {from, column});
            const std::uint32_t address = kTextStart + cellAddress(page, {to, column});
            display_.write(address, lowByte(cell));
            display_.write(address + 1, highByte(cell));
        }
        return;
    }
    const int height = cellHeight();
    for (int line = 0; line < height; ++line)
        for (int x = firstColumn * 8; x < (lastColumn + 1) * 8; ++x)
            display_.plot(x, to * height + line, display_.pixelAt(x, from * height + line));
}

// `blank` is an attribute for spaces in text modes but the pixel colour itself in graphics modes.
void VideoBios::blankRow(int row, int firstColumn, int lastColumn, std::uint8_t blank) {
    if (textMode()) {
        for (int column = firstColumn; column <= lastColumn; ++column)
            putCharacter(activePage(), {row, column}, ' ', blank, true);
        return;
    }
    const int height = cellHeight();
    for (int line = 0; line < height; ++line)
        for (int x = firstColumn * 8; x < (lastColumn + 1) * 8; ++x) display_.plot(x, row * height + line, blank);
}

// INT 10h 06h and 07h on the active page: `lines` 0 blanks the window.
void VideoBios::scroll(bool up, int lines, std::uint8_t blank, Position first, Position last) {
    last.row = std::min(last.row, rows() - 1);
    last.column = std::min(last.column, columns() - 1);
    // After the clipping a window may have nothing left on the screen.
    if (first.row > last.row || first.column > last.column) return;
    const int height = last.row - first.row + 1;
    if (lines == 0 || lines > height) lines = height;
    // Rows are copied starting from the edge they move towards, so each is read before it is
    // overwritten. Scrolling rows 5-10 up by 2 copies 7-10 to 5-8 and then blanks 10 and 9. When
    // `lines` equals the height, nothing is copied.
    for (int i = 0; i < height - lines; ++i) {
        const int to = up ? first.row + i : last.row - i;
        copyRow(up ? to + lines : to - lines, to, first.column, last.column);
    }
    for (int i = 0; i < lines; ++i) blankRow(up ? last.row - i : first.row + i, first.column, last.column, blank);
}

// BEL sounds nothing here; BS, CR and LF move the cursor; the last row's
// line feed scrolls the screen up, blank in the attribute under the cursor.
void VideoBios::teletypeOn(std::uint8_t page, std::uint8_t character, std::uint8_t colour, bool withAttribute) {
    Position at = cursor(page);
    switch (character) {
        case 0x07:
            // Returns before setCursor, as nothing has moved.
            return;
        case 0x08:
            // Backspace stops at the left edge and does not erase the character it moves onto.
            at.column = std::max(at.column - 1, 0);
            break;
        case 0x0D:
            at.column = 0;
            break;
        case 0x0A:
            ++at.row;
            break;
        default:
            putCharacter(page, at, character, colour, withAttribute || !textMode());
            // After the last column the cursor wraps at once, so it does not wait past the edge
            // for the next character.
            if (++at.column >= columns()) {
                at.column = 0;
                ++at.row;
            }
            break;
    }
    if (at.row >= rows()) {
        at.row = rows() - 1;
        // The attribute is read before the scroll moves the row away.
        const std::uint8_t blank = textMode() ? highByte(characterAt(page, at)) : 0;
        scroll(true, 1, blank, {0, 0}, {rows() - 1, columns() - 1});
    }
    setCursor(page, at);
}

// No attribute is written in text modes: the colour counts in the graphics modes, and text keeps
// the colours of its cell.
void VideoBios::teletype(std::uint8_t character, std::uint8_t colour) { teletypeOn(activePage(), character, colour); }

// INT 10h 13h: AL bit 0 leaves the cursor after the string, bit 1 takes
// an attribute after each character.
void VideoBios::writeString(Processor& p) {
    const std::uint8_t mode = lowByte(p.reg(Reg16::AX)), page = highByte(p.reg(Reg16::BX));
    if (mode > 3) return;
    const Position before = cursor(page);
    setCursor(page, {highByte(p.reg(Reg16::DX)), lowByte(p.reg(Reg16::DX))});
    const std::uint16_t segment = p.segment(cpu::Segment::ES);
    std::uint16_t offset = p.reg(Reg16::BP);
    // CX counts characters, not bytes: with mode bit 1 set, a count of 5 reads 10 bytes. The
    // attribute byte is taken after control characters too, or the pairs would fall out of step.
    for (std::uint16_t i = 0; i < p.reg(Reg16::CX); ++i) {
        const std::uint8_t character = p.readByte(segment, offset++);
        std::uint8_t attribute = lowByte(p.reg(Reg16::BX));
        if ((mode & 2) != 0) attribute = p.readByte(segment, offset++);
        teletypeOn(page, character, attribute, true);
    }
    // `before` was taken ahead of the move to DH, DL, so the cursor returns to where the caller
    // had it.
    if ((mode & 1) == 0) setCursor(page, before);
}

}  // namespace machine::bios
