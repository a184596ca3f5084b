// INT 11h, 12h, 13h, 14h, 15h and 17h as DOS programs probe them.
#include "machine/bios/system_bios.h"

#include <gtest/gtest.h>

#include "program_bench.h"

namespace machine::bios {
namespace {

TEST(SystemBios, AnswersAsAnAtWithAVgaAMouseAndNothingElse) {
    struct Case {
        const char* what;
        std::uint8_t vector;
        std::uint16_t ax;
        std::uint16_t answerAx;
        bool carry;
    };
    // INT 15h refusals carry 86h in AH with carry set, while INT 12h gives its size in AX as plain
    // kilobytes and INT 15h 88h answers zero of them with carry clear.
    const Case cases[] = {
        {"equipment", 0x11, 0x0000, 0x0004, false},       {"memory", 0x12, 0x0000, 640, false},
        {"extended memory", 0x15, 0x8800, 0x0000, false}, {"the configuration table", 0x15, 0xC000, 0x8600, true},
        {"a wait", 0x15, 0x8600, 0x8600, true},           {"a PS/2 mouse", 0x15, 0xC200, 0x8600, true},
        {"a disk", 0x13, 0x0200, 0x0100, true},           {"a serial port", 0x14, 0x0300, 0x8000, false},
        {"a printer", 0x17, 0x0200, 0x0900, false},
    };
    testing::ProgramBench pc;
    SystemBios bios(pc.cpu);
    // All cases share one bench: interrupt() resets the processor each time but leaves memory
    // alone, so carry() must be read before the next call.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(pc.interrupt(c.vector, {.ax = c.ax}).ax, c.answerAx);
        EXPECT_EQ(pc.carry(), c.carry);
    }
}

}  // namespace
}  // namespace machine::bios
