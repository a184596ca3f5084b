// The display adapter as DOS programs drive it: small programs run on the
// processor write through the ports and the memory window, and what the
// hosts show is read back through the one frame-to-pixels step.
#include "machine/vga_program_display.h"

#include <gtest/gtest.h>

#include <vector>

#include "host/common/screen_render.h"
#include "machine/cpu/processor.h"
#include "machine/machine.h"
#include "machine/vga_timing.h"

namespace machine {
namespace {

using cpu::Processor;

struct Bench {
    Machine m;
    ProgramDisplay display{m.vga, m.io, m.scheduler, [this] { return m.now(); }};
    Processor cpu{m.memory, m.io, nullptr};

    Bench() { cpu.setMemoryWindow(&display); }
    // The program at 1000:0000, SS = 0, run to its HLT.
    void run(const std::vector<std::uint8_t>& program) {
        for (std::size_t i = 0; i < program.size(); ++i)
            cpu.writeByte(0x1000, static_cast<std::uint16_t>(i), program[i]);
        cpu.setSegment(cpu::CS, 0x1000);
        cpu.setIp(0);
        cpu.setSegment(cpu::SS, 0);
        cpu.setReg(cpu::SP, 0x8000);
        ASSERT_EQ(cpu.run(10000), cpu::Stop::Halted);
    }
    Rgb shown(int x, int y) const { return at(host::renderScreen(m.frame()), x, y); }
    static Rgb at(const host::RgbImage& image, int x, int y) {
        const std::uint8_t* p = &image.rgb[(static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                                            static_cast<std::size_t>(x)) *
                                           3];
        return {p[0], p[1], p[2]};
    }
};

// Write modes 0 (set/reset, data with the map mask, rotation, XOR with the
// latches), 1 (latch copy), 2 and 3, and read mode 1's colour compare. The
// program, with ES = A000h and words out to 3CEh (index, value) unless said:
//   set/reset 0Ch, enable 0Fh, bit mask F0h; [0] = FFh
//   enable 0, bit mask FFh, map mask (3C4h) 02h; [1] = AAh; map mask 0Fh
//   mode 02h, bit mask 0Fh; [2] = 09h
//   mode 08h, compare 0Ch, don't care 0Fh; [0000:0600] = [0]
//   mode 01h; [3] = 0
//   mode 03h, set/reset 05h, bit mask FFh; read [4]; [4] = 3Ch
//   mode 00h, function XOR; read [0]; [0] = FFh
//   rotate 4, map mask 01h; [5] = 0Fh; HLT
TEST(ProgramDisplayTest, PlanarWritesAndReadsGiveTheirPixels) {
    Bench b;
    ASSERT_TRUE(b.display.setMode(0x12));
    b.run({0xb8, 0x00, 0xa0, 0x8e, 0xc0, 0xba, 0xce, 0x03, 0xb8, 0x00, 0x0c, 0xef, 0xb8, 0x01, 0x0f, 0xef, 0xb8, 0x08,
           0xf0, 0xef, 0x26, 0xc6, 0x06, 0x00, 0x00, 0xff, 0xb8, 0x01, 0x00, 0xef, 0xb8, 0x08, 0xff, 0xef, 0xba, 0xc4,
           0x03, 0xb8, 0x02, 0x02, 0xef, 0x26, 0xc6, 0x06, 0x01, 0x00, 0xaa, 0xb8, 0x02, 0x0f, 0xef, 0xba, 0xce, 0x03,
           0xb8, 0x05, 0x02, 0xef, 0xb8, 0x08, 0x0f, 0xef, 0x26, 0xc6, 0x06, 0x02, 0x00, 0x09, 0xb8, 0x05, 0x08, 0xef,
           0xb8, 0x02, 0x0c, 0xef, 0xb8, 0x07, 0x0f, 0xef, 0x26, 0xa0, 0x00, 0x00, 0x36, 0xa2, 0x00, 0x06, 0xb8, 0x05,
           0x01, 0xef, 0x26, 0xc6, 0x06, 0x03, 0x00, 0x00, 0xb8, 0x05, 0x03, 0xef, 0xb8, 0x00, 0x05, 0xef, 0xb8, 0x08,
           0xff, 0xef, 0x26, 0xa0, 0x04, 0x00, 0x26, 0xc6, 0x06, 0x04, 0x00, 0x3c, 0xb8, 0x05, 0x00, 0xef, 0xb8, 0x03,
           0x18, 0xef, 0x26, 0xa0, 0x00, 0x00, 0x26, 0xc6, 0x06, 0x00, 0x00, 0xff, 0xb8, 0x03, 0x04, 0xef, 0xba, 0xc4,
           0x03, 0xb8, 0x02, 0x01, 0xef, 0x26, 0xc6, 0x06, 0x05, 0x00, 0x0f, 0xf4});
    const std::vector<int> want = {
        3,  3,  3,  3,  15, 15, 15, 15,  // XOR of FFh with byte 0's latches (colour 12 then 0)
        2,  0,  2,  0,  2,  0,  2,  0,   // AAh to plane 1 only
        0,  0,  0,  0,  9,  9,  9,  9,   // write mode 2, colour 9 through bit mask 0Fh
        12, 12, 12, 12, 0,  0,  0,  0,   // write mode 1: byte 0's latches
        0,  0,  5,  5,  5,  5,  0,  0,   // write mode 3: colour 5 where 3Ch
        1,  1,  1,  1,  0,  0,  0,  0,   // 0Fh rotated by 4 to plane 0
    };
    std::vector<int> all;
    for (int x = 0; x < static_cast<int>(want.size()); ++x) all.push_back(b.m.vga.pixel(x, 0));
    EXPECT_EQ(all, want);
    EXPECT_EQ(b.cpu.readByte(0, 0x600), 0xF0) << "read mode 1: colour 12 in the left half of byte 0";
    EXPECT_EQ(b.m.vga.mode(), VideoMode::Graphics640x480);
    EXPECT_EQ(b.shown(0, 0), (Rgb{0x00, 0xAA, 0xAA})) << "colour 3 through the attribute palette and the DAC";
    EXPECT_EQ(b.shown(24, 0), (Rgb{0xFF, 0x55, 0x55}));
    EXPECT_GE(b.m.vga.dirty().bounds().right(), 48) << "the written pixels are marked for the hosts";
}

// 320 x 200 in 256 colours: each pixel two by two, the picture 40 lines
// down, in the colour the program gave the DAC.
TEST(ProgramDisplayTest, ChainedPixelsAreDoubledAndCentredInTheirDacColours) {
    Bench b;
    ASSERT_TRUE(b.display.setMode(0x13));
    b.run({0xb8, 0x00, 0xa0, 0x8e, 0xc0, 0xba, 0xc8, 0x03, 0xb0, 0xc8, 0xee, 0x42, 0xb0, 0x3f, 0xee, 0xb0,
           0x00, 0xee, 0xb0, 0x20, 0xee, 0x26, 0xc6, 0x06, 0x00, 0x00, 0xc8, 0x26, 0xc6, 0x06, 0x01, 0x00,
           0x04, 0x26, 0xc6, 0x06, 0xff, 0xf9, 0xc8, 0xba, 0xc7, 0x03, 0xb0, 0xc8, 0xee, 0xba, 0xc9, 0x03,
           0xec, 0x36, 0xa2, 0x00, 0x06, 0xec, 0x36, 0xa2, 0x01, 0x06, 0xec, 0x36, 0xa2, 0x02, 0x06, 0xf4});
    const Frame frame = b.m.frame();
    EXPECT_EQ(frame.width, 640);
    EXPECT_EQ(frame.height, 480);
    EXPECT_EQ(frame.palette.size(), 256u);
    const Rgb pink{0xFF, 0x00, 0x82}, red{0xAA, 0x00, 0x00}, black{0, 0, 0};
    struct Case {
        int x, y;
        Rgb want;
    };
    const host::RgbImage picture = host::renderScreen(frame);
    for (const Case& c : std::vector<Case>{{0, 40, pink},
                                           {1, 41, pink},
                                           {2, 40, red},
                                           {3, 41, red},
                                           {0, 39, black},
                                           {4, 40, black},
                                           {638, 438, pink},
                                           {639, 439, pink},
                                           {639, 440, black}})
        EXPECT_EQ(Bench::at(picture, c.x, c.y), c.want) << c.x << ", " << c.y;
    EXPECT_EQ(b.cpu.readByte(0, 0x600), 63);
    EXPECT_EQ(b.cpu.readByte(0, 0x601), 0);
    EXPECT_EQ(b.cpu.readByte(0, 0x602), 32);
}

// A cell in its attribute with the cursor's lines over it, and a blinking
// cell, as the phases follow from machine time.
TEST(ProgramDisplayTest, TextCellsShowTheirAttributeTheCursorAndTheBlink) {
    Bench b;
    b.run({0xb8, 0x00, 0xb8, 0x8e, 0xc0, 0x26, 0xc7, 0x06, 0xa4, 0x00, 0x41, 0x1e, 0x26,
           0xc7, 0x06, 0xa6, 0x00, 0x42, 0x9f, 0xba, 0xd4, 0x03, 0xb8, 0x0a, 0x0e, 0xef,
           0xb8, 0x0b, 0x0f, 0xef, 0xb8, 0x0e, 0x00, 0xef, 0xb8, 0x0f, 0x52, 0xef, 0xf4});
    EXPECT_EQ(b.m.vga.mode(), VideoMode::Text80x25);
    EXPECT_EQ(b.m.vga.cell(1, 2).character, 'A');
    EXPECT_EQ(b.m.vga.cell(1, 2).attribute, 0x1E);
    const Rgb yellow{0xFF, 0xFF, 0x55}, blue{0x00, 0x00, 0xAA};
    const int left = 2 * 8, top = 16;
    const auto glyph = [](char c, int line, int dot) {
        return (kCharacterSet[static_cast<std::size_t>(c) * 16 + static_cast<std::size_t>(line)] & (0x80 >> dot)) != 0;
    };
    struct Phase {
        Nanoseconds at;
        bool cursor;
        bool blinkShown;
    };
    const Nanoseconds step = 8 * vga_timing::kFrame;
    for (const Phase& phase : std::vector<Phase>{{0, true, true}, {step, false, true}, {2 * step, true, false}}) {
        b.m.advanceTo(phase.at);
        const host::RgbImage picture = host::renderScreen(b.m.frame());
        for (int line = 0; line < 16; ++line) {
            for (int dot = 0; dot < 8; ++dot) {
                const bool lit = glyph('A', line, dot) || (phase.cursor && line >= 14);
                ASSERT_EQ(Bench::at(picture, left + dot, top + line), lit ? yellow : blue)
                    << phase.at << " line " << line;
                const bool blinkLit = phase.blinkShown && glyph('B', line, dot);
                ASSERT_EQ(Bench::at(picture, left + 8 + dot, top + line), blinkLit ? (Rgb{0xFF, 0xFF, 0xFF}) : blue)
                    << phase.at << " line " << line;
            }
        }
    }
}

// 3DAh follows the machine clock only: bit 3 through the vertical retrace,
// bit 0 whenever nothing is drawn; reading it sets 3C0h back to its index.
TEST(ProgramDisplayTest, TheRetraceBitMovesWithMachineTimeAlone) {
    Bench b;
    const Nanoseconds line = vga_timing::kFrame / vga_timing::kLines;
    struct Case {
        Nanoseconds at;
        std::uint8_t status;
    };
    for (const Case& c : std::vector<Case>{{line / 4, 0x00},
                                           {line - line / 16, 0x01},
                                           {481 * line, 0x01},
                                           {490 * line + line / 4, 0x09},
                                           {493 * line, 0x01},
                                           {vga_timing::kFrame + line / 4, 0x00}}) {
        b.m.advanceTo(c.at);
        EXPECT_EQ(b.m.io.read(0x3DA), c.status) << c.at;
        EXPECT_EQ(b.m.io.read(0x3DA), c.status) << "read again with no time passing, " << c.at;
    }
    const Nanoseconds change = b.display.nextStatusChange();
    b.m.advanceTo(change - 1);
    EXPECT_EQ(b.m.io.read(0x3DA) & 0x08, 0);
    b.m.advanceTo(change);
    EXPECT_EQ(b.m.io.read(0x3DA) & 0x08, 0x08);

    b.m.io.write(0x3C0, 0x10);  // index; a read of 3DAh makes the next write an index again
    b.m.io.read(0x3DA);
    b.m.io.write(0x3C0, 0x01);
    b.m.io.write(0x3C0, 0x3F);
    b.m.io.write(0x3C0, 0x01);
    EXPECT_EQ(b.m.io.read(0x3C1), 0x3F);
}

// The shell's picture goes back, and the ports with it, when the program's
// display ends.
TEST(ProgramDisplayTest, TheShellsPictureAndPortsComeBackAfterwards) {
    Machine m;
    m.vga.setMode(VideoMode::Graphics640x480);
    m.vga.setPixel(5, 6, 9);
    {
        ProgramDisplay display(m.vga, m.io, m.scheduler, [&m] { return m.now(); });
        EXPECT_EQ(m.vga.mode(), VideoMode::Text80x25);
        EXPECT_EQ(m.io.read(0x3CC), 0x67);
        display.setMode(0x13);
        m.io.write(0x3C8, 1);
        m.io.write(0x3C9, 0);
        m.io.write(0x3C9, 0);
        m.io.write(0x3C9, 0);
        EXPECT_FALSE(display.setMode(0x04));
        EXPECT_EQ(display.mode(), 0x13);
    }
    EXPECT_EQ(m.vga.mode(), VideoMode::Graphics640x480);
    EXPECT_EQ(m.vga.pixel(5, 6), 9);
    EXPECT_EQ(m.vga.palette().size(), 16u);
    EXPECT_EQ(m.vga.palette()[1], kDefaultPalette[1]);
    EXPECT_EQ(m.io.read(0x3CC), 0xFF);
    EXPECT_EQ(m.io.read(0x3DA), 0xFF);
    EXPECT_TRUE(m.scheduler.empty()) << "the blink's event is gone";
}

}  // namespace
}  // namespace machine
