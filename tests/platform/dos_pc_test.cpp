// One program's PC on the shell's machine: what it gives back when it goes,
// how it names an instruction it does not have, and machine time by the
// instructions the program ran.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "machine/bios/service_stubs.h"
#include "platform/dos_pc.h"
#include "platform/dos_pc_loop.h"
#include "support/platform_fixture.h"

namespace {

using machine::cpu::Processor;

class DosPcTest : public test::PlatformTest {
protected:
    // `code` at 1000:0100 with the registers a .COM program starts with, and
    // INT 20h ending it.
    static void place(platform::DosPc& pc, const std::vector<std::uint8_t>& code) {
        Processor& cpu = pc.processor();
        for (std::size_t i = 0; i < code.size(); ++i) cpu.writeByte(0x1000, static_cast<std::uint16_t>(0x100 + i), code[i]);
        for (auto s : {machine::cpu::ES, machine::cpu::CS, machine::cpu::SS, machine::cpu::DS}) cpu.setSegment(s, 0x1000);
        cpu.setIp(0x100);
        cpu.setReg(machine::cpu::SP, 0xFFFE);
        cpu.setService(0x20, [&pc](Processor&) { pc.end(0); }, machine::bios::kStubSegment, machine::bios::stubOffset(0x20));
    }
};

TEST_F(DosPcTest, TheShellsMachineIsAsBeforeOnceTheProgramsPcIsGone) {
    machine.vga.setCell(3, 4, {'S', 0x1E});
    const std::vector<std::uint8_t> memoryBefore(machine.memory.processorBytes(),
                                                 machine.memory.processorBytes() + machine::ConventionalMemory::kProcessorBytes);
    const std::uint8_t maskBefore = machine.interruptController.mask();
    {
        platform::DosPc pc(machine);
        pc.processor().writeByte(0x1234, 0x10, 0xAA);
        machine.vga.setMode(machine::VideoMode::Graphics320x200);
        machine.vga.setPixel(5, 5, 9);
        machine.io.write(machine::InterruptController::kDataPort, 0xFF);
    }
    EXPECT_TRUE(std::equal(memoryBefore.begin(), memoryBefore.end(), machine.memory.processorBytes()));
    EXPECT_EQ(machine.interruptController.mask(), maskBefore);
    EXPECT_EQ(machine.vga.mode(), machine::VideoMode::Text80x25);
    EXPECT_EQ(machine.vga.cell(3, 4).character, 'S');
    EXPECT_EQ(machine.vga.cell(3, 4).attribute, 0x1E);
}

TEST_F(DosPcTest, AnUndefinedOpcodeIsNamedAsA386InstructionWhereItIsOne) {
    struct Case {
        std::vector<std::uint8_t> code;
        const char* named;
    };
    const Case cases[] = {
        {{0x66, 0xB8, 1, 0, 0, 0}, "a 386 instruction (66 B8h)"},
        {{0x2E, 0x67, 0x8B, 0x00}, "a 386 instruction (2E 67 8Bh)"},
        {{0x0F, 0xB6, 0xC0}, "a 386 instruction (0F B6h)"},
        {{0x64, 0x8B, 0x07}, "a 386 instruction (64 8Bh)"},
        {{0x0F, 0x84, 0, 0}, "a 386 instruction (0F 84h)"},
        {{0x0F, 0xFF, 0x00}, "an instruction the 80286 does not have (0F FFh)"},
        {{0xF3, 0xD6}, "an instruction the 80286 does not have (F3 D6h)"},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::undefinedInstruction(c.code.data(), c.code.size()), c.named);
}

TEST_F(DosPcTest, MachineTimeIsTheInstructionsRunAtTheRate) {
    struct Case {
        std::uint64_t instructions;
        std::uint64_t rate;
        machine::Nanoseconds time;
    };
    const Case cases[] = {
        {3, 3'000'000, 1000},
        {1, 3'000'000, 333},
        {3'000'000ull * 86'400 * 365, 3'000'000, 86'400ull * 365 * machine::kNanosecondsPerSecond},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::instructionTime(c.instructions, c.rate), c.time);
    EXPECT_EQ(platform::instructionsIn(1000, 3'000'000), 3u);
    EXPECT_EQ(platform::instructionsIn(1001, 3'000'000), 4u);
    EXPECT_EQ(platform::instructionsIn(0, 3'000'000), 1u);
}

TEST_F(DosPcTest, AProgramsRunMovesMachineTimeByItsInstructionsAndStopsAtTheRefusal) {
    platform::DosPc pc(machine);
    // mov cx, 1000 / loop $ / mov eax, 0 (a 386 instruction)
    place(pc, {0xB9, 0xE8, 0x03, 0xE2, 0xFE, 0x66, 0xB8, 0, 0, 0, 0});
    const machine::Nanoseconds start = machine.now();
    const platform::DosPcPace pace;
    EXPECT_EQ(platform::runDosPc(pc, host, pace), platform::DosPcEnd::Over);
    EXPECT_EQ(pc.refusal(), "a 386 instruction (66 B8h)");
    const std::uint64_t ran = pc.processor().instructionCount();
    EXPECT_GE(ran, 1001u);
    EXPECT_EQ(machine.now() - start, platform::instructionTime(ran, pace.instructionsPerSecond));
}

TEST_F(DosPcTest, ADeviceEventDueInTheProgramRunsAtItsTime) {
    platform::DosPc pc(machine);
    // mov cx, 30000 / loop $ (10 ms at the default rate) / int 20h
    place(pc, {0xB9, 0x30, 0x75, 0xE2, 0xFE, 0xCD, 0x20});
    const machine::Nanoseconds due = machine.now() + 5'000'000;
    machine::Nanoseconds ranAt = 0;
    machine.scheduler.schedule(due, [&] { ranAt = machine.now(); });
    EXPECT_EQ(platform::runDosPc(pc, host, {}), platform::DosPcEnd::Over);
    EXPECT_EQ(pc.exitStatus(), 0);
    // The slice ended at the event: it ran within one instruction of its time.
    EXPECT_GE(ranAt, due);
    EXPECT_LT(ranAt - due, platform::instructionTime(2, platform::DosPcPace::kDefaultRate));
}

}  // namespace
