#pragma once
// The video BIOS (INT 10h) for DOS programs, on the program's display:
// modes 01h, 03h, 12h and 13h (00h and 02h as their colour twins), the
// cursor, pages, scrolling, characters and pixels, teletype, the palette and
// the DAC, the character sets in the BIOS ROM, what the adapter is, and the
// string writer. It keeps the BIOS data area as programs read it. An
// unknown function changes nothing.
#include <cstdint>

#include "machine/conventional_memory.h"
#include "machine/vga_program_display.h"

namespace machine::cpu {
class Processor;
}

namespace machine::bios {

// Where the character sets lie in the BIOS segment, for INT 10h 1130h
// and the vectors 1Fh and 43h.
inline constexpr std::uint16_t kFont8x16 = 0xA000;
inline constexpr std::uint16_t kFont8x14 = 0xB000;
inline constexpr std::uint16_t kFont8x8 = 0xBE00;

class VideoBios {
public:
    // Puts the character sets into the ROM area and the BIOS data area as
    // the display's mode has it.
    VideoBios(ConventionalMemory& memory, ProgramDisplay& display);

    // Takes INT 10h (with its stub) and points vectors 1Fh and 43h at the
    // character sets.
    void install(cpu::Processor& processor);
    void service(cpu::Processor& processor);

    // INT 10h 00h: false for a mode not built.
    bool setMode(std::uint8_t mode);
    // INT 10h 0Eh on the active page, in colour 7 in the graphics modes: for
    // DOS's console output.
    void teletype(std::uint8_t character) { teletype(character, 0x07); }
    void teletype(std::uint8_t character, std::uint8_t colour);

private:
    ConventionalMemory& memory_;
    ProgramDisplay& display_;

    struct Position {
        int row;
        int column;
    };

    std::uint8_t byteAt(std::uint32_t address) const { return memory_.read(address); }
    void setByteAt(std::uint32_t address, std::uint8_t value);
    std::uint16_t dataWord(std::uint16_t offset) const;
    void setDataWord(std::uint16_t offset, std::uint16_t value);
    std::uint8_t dataByte(std::uint16_t offset) const;
    void setDataByte(std::uint16_t offset, std::uint8_t value);

    int columns() const { return dataWord(0x4A); }
    int rows() const { return dataByte(0x84) + 1; }
    int cellHeight() const { return display_.mode() == 0x13 ? 8 : 16; }
    bool textMode() const { return !display_.registers().graphicsMode(); }
    std::uint8_t activePage() const { return dataByte(0x62); }
    Position cursor(std::uint8_t page) const;
    void setCursor(std::uint8_t page, Position at);
    void setCursorShape(std::uint16_t shape);
    void setActivePage(std::uint8_t page);
    void writeCrtc(std::uint8_t index, std::uint8_t value);

    // Cells: text memory, or a glyph drawn in the graphics modes.
    std::uint32_t cellAddress(std::uint8_t page, Position at) const;
    void putCharacter(std::uint8_t page, Position at, std::uint8_t character, std::uint8_t attribute,
                      bool withAttribute);
    void drawGlyph(Position at, std::uint8_t character, std::uint8_t colour);
    std::uint16_t characterAt(std::uint8_t page, Position at) const;
    void scroll(bool up, int lines, std::uint8_t blank, Position first, Position last);
    void copyRow(int from, int to, int firstColumn, int lastColumn);
    void blankRow(int row, int firstColumn, int lastColumn, std::uint8_t blank);
    void teletypeOn(std::uint8_t page, std::uint8_t character, std::uint8_t colour, bool withAttribute = false);
    void writeString(cpu::Processor& p);

    void characterService(cpu::Processor& p, std::uint8_t function);
    void paletteService(cpu::Processor& p);
    void paletteBlock(cpu::Processor& p, std::uint8_t function);
    void fontService(cpu::Processor& p);
    void writeAttributeRegister(std::uint8_t index, std::uint8_t value);
    std::uint8_t readAttributeRegister(std::uint8_t index);
    void installFonts();
    void noteMode(std::uint8_t mode);
};

}  // namespace machine::bios
