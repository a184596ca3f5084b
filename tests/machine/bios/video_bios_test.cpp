// The video BIOS on a program's display: modes and the BIOS data area,
// the cursor, characters, teletype with its scrolling, the string writer,
// pixels, the DAC, the character sets and what the adapter says it is.
#include "machine/bios/video_bios.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/bios/bios_data_area.h"
#include "machine/cpu/processor.h"
#include "machine/machine.h"

namespace machine::bios {
namespace {

using cpu::Reg16;

// Members are built in the order declared, and each borrows the ones above it: the display takes
// the machine's devices, the BIOS takes the display. The constructor routes the processor's video
// memory through the display and installs the service before a test runs.
struct Bench {
    Machine m;
    ProgramDisplay display{m.vga, m.io, m.scheduler, [this] { return m.now(); }};
    cpu::Processor cpu{m.memory, m.io, nullptr};
    VideoBios bios{m.memory, display};

    Bench() {
        cpu.setMemoryWindow(&display);
        bios.install(cpu);
    }
    // Enters the service directly, with no INT executed. Only AX to DX are loaded, so a function
    // that takes ES:BP needs them set beforehand. Answers stay in the processor's registers for
    // the test to read.
    void call(std::uint16_t ax, std::uint16_t bx = 0, std::uint16_t cx = 0, std::uint16_t dx = 0) {
        cpu.setReg(Reg16::AX, ax);
        cpu.setReg(Reg16::BX, bx);
        cpu.setReg(Reg16::CX, cx);
        cpu.setReg(Reg16::DX, dx);
        bios.service(cpu);
    }
    std::uint8_t data(std::uint16_t offset) const { return m.memory.read(0x400u + offset); }
    std::uint16_t dataWord(std::uint16_t offset) const {
        return static_cast<std::uint16_t>(data(offset) | data(static_cast<std::uint16_t>(offset + 1)) << 8);
    }
    // Reads what the adapter shows, not raw memory, so it follows the page on display. Trailing
    // blanks are cut; on a blank row the search gives npos, and npos + 1 wraps to 0, which yields
    // an empty string.
    std::string row(int r) const {
        std::string text;
        for (int c = 0; c < m.vga.textColumns(); ++c) text += static_cast<char>(m.vga.cell(r, c).character);
        return text.substr(0, text.find_last_not_of(' ') + 1);
    }
};

TEST(VideoBiosTest, SettingAModeKeepsTheDataAreaAsProgramsReadIt) {
    struct Case {
        std::uint8_t mode;
        VideoMode picture;
        std::uint16_t columns, pageBytes;
        std::uint8_t rowsLessOne, height;
    };
    // The page sizes of the graphics modes are their picture bytes: 80 x 480 = 9600h for mode 12h
    // and 320 x 200 = FA00h for 13h. Mode 12h has 480 / 16 = 30 rows, kept as 29.
    for (const Case& c : std::vector<Case>{{0x03, VideoMode::Text80x25, 80, 0x1000, 24, 16},
                                           {0x01, VideoMode::Text40x25, 40, 0x0800, 24, 16},
                                           {0x00, VideoMode::Text40x25, 40, 0x0800, 24, 16},
                                           {0x12, VideoMode::Graphics640x480, 80, 0x9600, 29, 16},
                                           {0x13, VideoMode::Graphics320x200x256, 40, 0xFA00, 24, 8}}) {
        Bench b;
        // Moves the cursor to row 3, column 5 first, so that finding it at zero later proves the
        // mode set did it.
        b.call(0x0200, 0, 0, 0x0305);
        b.call(c.mode);
        EXPECT_EQ(b.m.vga.mode(), c.picture) << int{c.mode};
        EXPECT_EQ(b.data(bda::kVideoMode), c.mode);
        EXPECT_EQ(b.dataWord(bda::kColumns), c.columns);
        EXPECT_EQ(b.dataWord(bda::kPageBytes), c.pageBytes);
        EXPECT_EQ(b.data(bda::kRowsLessOne), c.rowsLessOne);
        EXPECT_EQ(b.dataWord(bda::kCharacterHeight), c.height);
        EXPECT_EQ(b.dataWord(bda::kCrtcPort), 0x3D4);
        EXPECT_EQ(b.dataWord(bda::kCursorPositions), 0) << "the cursor goes home";
        b.call(0x0F00);
        // AH holds the columns and AL the mode, so mode 13h reads back as 2813h.
        EXPECT_EQ(b.cpu.reg(Reg16::AX), c.columns << 8 | c.mode);
    }
    Bench b;
    b.bios.teletype('Q');
    b.call(0x0083);  // bit 7: the memory stays
    EXPECT_EQ(b.row(0), "Q");
    EXPECT_EQ(b.data(bda::kVideoMode), 0x03);
    b.call(0x0003);
    EXPECT_EQ(b.row(0), "");
    b.call(0x0004);  // CGA graphics: not built
    EXPECT_EQ(b.cpu.reg(Reg16::AX), 0x0004);
    EXPECT_EQ(b.data(bda::kVideoMode), 0x03);
    b.call(0x5500, 0x1234, 0x5678, 0x9ABC);  // no such function: nothing changes
    EXPECT_EQ(b.cpu.reg(Reg16::AX), 0x5500);
    EXPECT_EQ(b.cpu.reg(Reg16::BX), 0x1234);
    EXPECT_EQ(b.cpu.reg(Reg16::DX), 0x9ABC);
}

// Through INT 10h itself, on the processor: the service sits behind the
// vector's stub.
TEST(VideoBiosTest, IntTenReachesTheService) {
    // Halting proves that the INT returned to the program, since the HLT comes after it. The stack
    // has to be set up because INT pushes the flags and return address.
    Bench b;
    const std::vector<std::uint8_t> program = {0xB8, 0x13, 0x00, 0xCD, 0x10, 0xF4};  // mov ax,13h; int 10h; hlt
    for (std::size_t i = 0; i < program.size(); ++i) b.cpu.writeByte(0x1000, static_cast<std::uint16_t>(i), program[i]);
    b.cpu.setSegment(cpu::CS, 0x1000);
    b.cpu.setIp(0);
    b.cpu.setSegment(cpu::SS, 0);
    b.cpu.setReg(Reg16::SP, 0x8000);
    ASSERT_EQ(b.cpu.run(1000), cpu::Stop::Halted);
    EXPECT_EQ(b.display.mode(), 0x13);
}

TEST(VideoBiosTest, CursorAndCharactersGoWhereTheProgramSaid) {
    Bench b;
    b.call(0x0200, 0, 0, 0x0A14);  // row 10, column 20
    EXPECT_EQ(b.display.registers().cursorAddress(), 10 * 80 + 20);
    b.call(0x0300);
    EXPECT_EQ(b.cpu.reg(Reg16::DX), 0x0A14);
    // Neither call moves the cursor, so the 'Y' lands on the first 'X' and the row reads YXX.
    // Column 23 is the first cell past the three and still has the default attribute.
    b.call(0x0958, 0x004E, 3);  // 'X' three times, yellow on red
    b.call(0x0A59, 0, 1);       // 'Y' keeping the attribute
    EXPECT_EQ(b.row(10), std::string(20, ' ') + "YXX");
    EXPECT_EQ(b.m.vga.cell(10, 20).attribute, 0x4E);
    EXPECT_EQ(b.m.vga.cell(10, 23).attribute, 0x07);
    b.call(0x0800);
    EXPECT_EQ(b.cpu.reg(Reg16::AX), 0x4E59);
    b.call(0x0100, 0, 0x2000);  // hidden
    EXPECT_FALSE(b.m.vga.textLook().cursorShown);
    b.call(0x0100, 0, 0x0607);  // the old adapters' underline, on 16 lines
    EXPECT_EQ(b.m.vga.textLook().cursorFirstLine, 13);
    EXPECT_EQ(b.m.vga.textLook().cursorLastLine, 14);
    EXPECT_EQ(b.dataWord(bda::kCursorShape), 0x0607);
    // The start address counts character cells, not bytes: page 1 begins at byte 1000h, which is
    // cell 0800h.
    b.call(0x0501);  // page 1: the picture shows its memory
    EXPECT_EQ(b.data(bda::kActivePage), 1);
    EXPECT_EQ(b.display.registers().startAddress(), 0x0800);
    EXPECT_EQ(b.row(10), "");
}

TEST(VideoBiosTest, TeletypeWrapsAndScrollsAtTheBottom) {
    Bench b;
    // The last line feed, on row 24, scrolls once: 'a' is lost, 'b' is on top and the bottom row
    // is blank.
    for (int line = 0; line < 25; ++line) {
        b.bios.teletype(static_cast<std::uint8_t>('a' + line));
        b.bios.teletype('\r');
        b.bios.teletype('\n');
    }
    EXPECT_EQ(b.row(0), "b");
    EXPECT_EQ(b.row(23), "y");
    EXPECT_EQ(b.row(24), "");
    EXPECT_EQ(b.dataWord(bda::kCursorPositions), 24 << 8);
    // Eighty fill row 24 and the other two wrap, scrolling once more. Backspace steps from column
    // 2 to 1 without erasing, '!' replaces the second 'z', and the bell moves nothing.
    for (int i = 0; i < 82; ++i) b.bios.teletype('z');
    b.bios.teletype('\b');
    b.bios.teletype('!');
    b.bios.teletype(7);
    EXPECT_EQ(b.row(22), "y");
    EXPECT_EQ(b.row(23), std::string(80, 'z'));
    EXPECT_EQ(b.row(24), "z!");
    EXPECT_EQ(b.dataWord(bda::kCursorPositions), 24 << 8 | 2);
    b.call(0x0601, 0x1E00, 0x0000, 0x184F);  // one more up, blank in yellow on blue
    EXPECT_EQ(b.row(23), "z!");
    EXPECT_EQ(b.m.vga.cell(24, 0).attribute, 0x1E);
    // The top row was 'd' after three scrolls up, so two down put it on row 2.
    b.call(0x0702, 0x0700, 0x0000, 0x184F);  // two down
    EXPECT_EQ(b.row(0), "");
    EXPECT_EQ(b.row(2), "d");
}

// 13h: AL bit 1 takes attributes from the string, bit 0 leaves the cursor
// after it.
TEST(VideoBiosTest, WriteStringWithAndWithoutAttributesAndCursor) {
    Bench b;
    const std::vector<std::uint8_t> cells = {'H', 0x1F, 'i', 0x2F};
    for (std::size_t i = 0; i < cells.size(); ++i) b.cpu.writeByte(0x2000, static_cast<std::uint16_t>(i), cells[i]);
    b.cpu.setSegment(cpu::ES, 0x2000);
    b.cpu.setReg(Reg16::BP, 0);
    // With attributes in the string, CX counts characters and not bytes: 2 covers all four bytes.
    b.call(0x1303, 0, 2, 0x0204);
    EXPECT_EQ(b.row(2), "    Hi");
    EXPECT_EQ(b.m.vga.cell(2, 5).attribute, 0x2F);
    EXPECT_EQ(b.dataWord(bda::kCursorPositions), 0x0206);
    // ES:BP still points at the same bytes, but now all four are characters and BL colours them.
    // The cursor stays where the first call left it.
    b.call(0x1300, 0x0070, 4, 0x0300);
    EXPECT_EQ(b.row(3), std::string("H") + char{0x1F} + "i" + char{0x2F});
    EXPECT_EQ(b.m.vga.cell(3, 0).attribute, 0x70);
    EXPECT_EQ(b.dataWord(bda::kCursorPositions), 0x0206);
}

TEST(VideoBiosTest, PixelsAndGlyphsInTheGraphicsModes) {
    Bench b;
    b.call(0x0012);
    b.call(0x0C05, 0, 100, 50);
    b.call(0x0C83, 0, 100, 50);  // XOR 3: 5 ^ 3 = 6
    b.call(0x0D00, 0, 100, 50);
    EXPECT_EQ(b.cpu.reg(Reg16::AX) & 0xFF, 6);
    EXPECT_EQ(b.m.vga.pixel(100, 50), 6);
    // The mode set left the cursor home, so the glyph fills the top left 8 x 16 dots, with bit 7
    // of each line leftmost.
    b.bios.teletype('A', 0x0E);
    for (int line = 0; line < 16; ++line)
        for (int dot = 0; dot < 8; ++dot) {
            const bool lit = (kCharacterSet['A' * 16 + line] & (0x80 >> dot)) != 0;
            ASSERT_EQ(b.m.vga.pixel(dot, line), lit ? 14 : 0) << line << ", " << dot;
        }
    b.call(0x0013);
    // In 256 colours bit 7 belongs to the colour and does not ask for XOR. The dot is doubled and
    // centred in 480 lines: x = 319 * 2 = 638, y = 199 * 2 + 40 = 438.
    b.call(0x0CC8, 0, 319, 199);
    EXPECT_EQ(b.m.vga.pixel(638, 438), 0xC8);
    b.call(0x0D00, 0, 319, 199);
    EXPECT_EQ(b.cpu.reg(Reg16::AX) & 0xFF, 0xC8);
}

TEST(VideoBiosTest, PaletteDacAndCharacterSets) {
    Bench b;
    b.call(0x1010, 0x0001, 0x2A15, 0x3F00);  // DAC 1: red 3Fh, green 2Ah, blue 15h
    b.call(0x1015, 0x0001);
    EXPECT_EQ(b.cpu.reg(Reg16::DX) >> 8, 0x3F);
    EXPECT_EQ(b.cpu.reg(Reg16::CX), 0x2A15);
    // DAC levels run to 63 and the picture's to 255, so 2Ah, 42 of 63, shows as AAh, 170 of 255.
    EXPECT_EQ(b.m.vga.palette()[1], (Rgb{0xFF, 0xAA, 0x55})) << "text colour 1 shows DAC colour 1";
    // A text colour passes through its palette register and then the DAC, so changing the register
    // alone changes what colour 1 shows.
    b.call(0x1000, 0x3F01);  // palette register 1 to DAC colour 3Fh
    b.call(0x1007, 0x0001);
    EXPECT_EQ(b.cpu.reg(Reg16::BX) >> 8, 0x3F);
    EXPECT_EQ(b.m.vga.palette()[1], (Rgb{0xFF, 0xFF, 0xFF}));
    const std::vector<std::uint8_t> block = {1, 2, 3, 4, 5, 6};
    for (std::size_t i = 0; i < block.size(); ++i) b.cpu.writeByte(0x2000, static_cast<std::uint16_t>(i), block[i]);
    b.cpu.setSegment(cpu::ES, 0x2000);
    b.call(0x1012, 10, 2, 0);
    // Reads the two colours back to offset 10h, clear of the source bytes, so a read that wrote
    // nothing could not pass.
    b.call(0x1017, 10, 2, 0x10);
    for (std::size_t i = 0; i < block.size(); ++i)
        EXPECT_EQ(b.cpu.readByte(0x2000, static_cast<std::uint16_t>(0x10 + i)), block[i]);
    b.call(0x1003, 0x0000);  // bright backgrounds rather than blinking
    EXPECT_FALSE(b.m.vga.textLook().blinkAttribute);

    b.call(0x1130, 0x0600);
    EXPECT_EQ(b.cpu.reg(Reg16::CX), 16);
    EXPECT_EQ(b.cpu.reg(Reg16::DX) & 0xFF, 24);
    // The call answers with a pointer in ES:BP, replacing the segment the test had set.
    const std::uint16_t segment = b.cpu.segment(cpu::ES), offset = b.cpu.reg(Reg16::BP);
    // The odd step of 37 samples every line position within the 16-byte glyphs without comparing
    // all 4096 bytes.
    for (int i = 0; i < 256 * 16; i += 37)
        ASSERT_EQ(b.cpu.readByte(segment, static_cast<std::uint16_t>(offset + i)),
                  kCharacterSet[static_cast<std::size_t>(i)]);
    b.call(0x1A00);
    EXPECT_EQ(b.cpu.reg(Reg16::AX) & 0xFF, 0x1A);
    EXPECT_EQ(b.cpu.reg(Reg16::BX), 0x0008);
    b.call(0x1200, 0x0010);
    EXPECT_EQ(b.cpu.reg(Reg16::BX), 0x0003);
}

}  // namespace
}  // namespace machine::bios
