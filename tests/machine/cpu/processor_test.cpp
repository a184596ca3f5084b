// What the recorded chip tests do not reach: hardware interrupts and the
// shadow after STI / MOV SS / POP SS, HLT until an interrupt, the A20 gate,
// the instruction count and slices, LMSW entering protected mode, and the
// C++ interrupt services against a program's own handler.
#include "machine/cpu/processor.h"

#include <gtest/gtest.h>

#include <vector>

#include "machine/conventional_memory.h"
#include "machine/interrupt_controller.h"
#include "machine/io_bus.h"

namespace machine::cpu {
namespace {

constexpr std::uint16_t kCode = 0x1000;
constexpr std::uint16_t kHandler = 0x2000;
constexpr std::uint8_t kNop = 0x90, kHlt = 0xF4, kSti = 0xFB;

struct Bench {
    ConventionalMemory memory;
    IoBus io;
    InterruptController pic{io};
    Processor cpu{memory, io, &pic};

    // The program at 1000:0000 with SS:SP = 0000:8000, and every vector
    // pointing at a HLT at 2000:0000.
    explicit Bench(const std::vector<std::uint8_t>& program) {
        load(kCode, 0, program);
        load(kHandler, 0, {kHlt});
        for (int v = 0; v < 256; ++v) setVector(v, kHandler, 0);
        cpu.setSegment(CS, kCode);
        cpu.setIp(0);
        cpu.setSegment(SS, 0);
        cpu.setReg(SP, 0x8000);
    }
    void load(std::uint16_t seg, std::uint16_t off, const std::vector<std::uint8_t>& bytes) {
        for (std::size_t i = 0; i < bytes.size(); ++i)
            cpu.writeByte(seg, static_cast<std::uint16_t>(off + i), bytes[i]);
    }
    void setVector(int v, std::uint16_t seg, std::uint16_t off) {
        load(0, static_cast<std::uint16_t>(v * 4),
             {static_cast<std::uint8_t>(off), static_cast<std::uint8_t>(off >> 8), static_cast<std::uint8_t>(seg),
              static_cast<std::uint8_t>(seg >> 8)});
    }
    std::uint16_t stackWord(int index) const {
        const std::uint16_t at = static_cast<std::uint16_t>(cpu.reg(SP) + 2 * index);
        return static_cast<std::uint16_t>(cpu.readByte(0, at) | (cpu.readByte(0, static_cast<std::uint16_t>(at + 1)) << 8));
    }
};

TEST(ProcessorInterrupts, AHardwareInterruptWaitsOneInstructionAfterWhatOpensOrMovesTheStack) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> opener;
        bool ifSet;
        std::uint16_t returnIp;  // where the interrupt finds the program
    };
    // The line is raised once the opener has run: one NOP still runs after
    // STI, MOV SS and POP SS; after anything else the interrupt comes at once.
    const Case cases[] = {
        {"STI", {kSti}, false, 2},
        {"MOV SS, AX", {0x8E, 0xD0}, true, 3},
        {"POP SS", {0x17}, true, 2},
        {"a plain NOP", {kNop}, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> program = c.opener;
        program.insert(program.end(), {kNop, kNop, kHlt});
        Bench b(program);
        b.cpu.setFlags(c.ifSet ? flag::IF : 0);
        EXPECT_EQ(b.cpu.run(1), Stop::Budget);
        b.pic.raise(0);
        EXPECT_EQ(b.cpu.run(100), Stop::Halted);
        EXPECT_EQ(b.cpu.segment(CS), kHandler);
        EXPECT_EQ(b.stackWord(0), c.returnIp);
        EXPECT_EQ(b.stackWord(1), kCode);
        EXPECT_EQ(b.cpu.flags() & flag::IF, 0);
        EXPECT_EQ(b.pic.inService(), 0x01);
    }
}

TEST(ProcessorInterrupts, MaskedOrClosedInterruptsWaitAndHltWakesOnAnInterrupt) {
    Bench b({kSti, kHlt, kNop, kHlt});
    EXPECT_EQ(b.cpu.run(100), Stop::Halted);
    EXPECT_EQ(b.cpu.ip(), 2);
    EXPECT_TRUE(b.cpu.halted());
    // A masked line does not wake it (IRQ 3 is masked as the BIOS leaves it).
    b.pic.raise(3);
    EXPECT_EQ(b.cpu.run(100), Stop::Halted);
    EXPECT_EQ(b.cpu.segment(CS), kCode);
    b.pic.raise(0);
    EXPECT_EQ(b.cpu.run(100), Stop::Halted);
    EXPECT_EQ(b.cpu.segment(CS), kHandler);
    EXPECT_EQ(b.stackWord(0), 2);  // the instruction after the HLT
}

TEST(ProcessorMemory, TheA20GateWrapsAtOneMegabyteOnlyWhenOff) {
    // MOV AL, [0020h] with DS = FFFFh: physical 100010h.
    for (const bool a20 : {false, true}) {
        SCOPED_TRACE(a20 ? "A20 on" : "A20 off");
        Bench b({0xA0, 0x20, 0x00, kHlt});
        b.cpu.setSegment(DS, 0xFFFF);
        b.memory.processorBytes()[0x000010] = 0x11;
        b.memory.processorBytes()[0x100010] = 0x22;
        b.cpu.setA20(a20);
        b.cpu.run(10);
        EXPECT_EQ(b.cpu.reg(AX) & 0xFF, a20 ? 0x22 : 0x11);
    }
}

TEST(ProcessorCount, EveryInstructionAndEveryRepetitionCountsAndSlicesStopExactly) {
    // MOV CX, 5; REP MOVSB; HLT.
    Bench b({0xB9, 0x05, 0x00, 0xF3, 0xA4, kHlt});
    b.cpu.setSegment(DS, 0x3000);
    b.cpu.setSegment(ES, 0x4000);
    EXPECT_EQ(b.cpu.run(3), Stop::Budget);
    EXPECT_EQ(b.cpu.instructionCount(), 3u);
    // Two repetitions done; the third starts again at the prefix.
    EXPECT_EQ(b.cpu.reg(CX), 3);
    EXPECT_EQ(b.cpu.ip(), 3);
    EXPECT_EQ(b.cpu.run(100), Stop::Halted);
    EXPECT_EQ(b.cpu.instructionCount(), 1u + 5u + 1u);
    EXPECT_EQ(b.cpu.reg(CX), 0);
    EXPECT_EQ(b.cpu.reg(DI), 5);
}

TEST(ProcessorProtectedMode, LmswSettingPeStopsTheProcessorForGood) {
    // SMSW AX; OR AL, 1; LMSW AX; NOP.
    Bench b({0x0F, 0x01, 0xE0, 0x0C, 0x01, 0x0F, 0x01, 0xF0, kNop, kHlt});
    EXPECT_EQ(b.cpu.run(100), Stop::ProtectedMode);
    EXPECT_EQ(b.cpu.instructionCount(), 3u);
    EXPECT_EQ(b.cpu.ip(), 8);
    EXPECT_EQ(b.cpu.machineStatusWord() & msw::PE, msw::PE);
    EXPECT_EQ(b.cpu.run(100), Stop::ProtectedMode);
    EXPECT_EQ(b.cpu.instructionCount(), 3u);
}

TEST(ProcessorServices, AServiceTakesTheInterruptUnlessTheProgramHasItsOwnHandler) {
    // INT 21h; HLT.
    const std::vector<std::uint8_t> program = {0xCD, 0x21, kHlt};
    const auto service = [](Processor& cpu) {
        cpu.setReg(AX, 0x1234);
        cpu.setFlags(cpu.flags() | flag::CF);
    };
    {
        SCOPED_TRACE("the service alone");
        Bench b(program);
        b.cpu.setService(0x21, service, 0xF000, 0x0100);
        EXPECT_EQ(b.cpu.run(100), Stop::Halted);
        EXPECT_EQ(b.cpu.reg(AX), 0x1234);
        EXPECT_EQ(b.cpu.flags() & flag::CF, flag::CF);
        EXPECT_EQ(b.cpu.reg(SP), 0x8000);
        EXPECT_EQ(b.cpu.ip(), 3);
    }
    for (const bool chains : {false, true}) {
        SCOPED_TRACE(chains ? "a handler that chains on" : "a handler that does not");
        Bench b(program);
        b.cpu.setService(0x21, service, 0xF000, 0x0100);
        // MOV BX, 5678h; then PUSHF; CALL F000:0100 (the old entry); IRET.
        std::vector<std::uint8_t> handler = {0xBB, 0x78, 0x56};
        if (chains) handler.insert(handler.end(), {0x9C, 0x9A, 0x00, 0x01, 0x00, 0xF0});
        handler.push_back(0xCF);
        b.load(0x3000, 0, handler);
        b.setVector(0x21, 0x3000, 0);
        EXPECT_EQ(b.cpu.run(100), Stop::Halted);
        EXPECT_EQ(b.cpu.reg(BX), 0x5678);
        EXPECT_EQ(b.cpu.reg(AX), chains ? 0x1234 : 0);
        EXPECT_EQ(b.cpu.segment(CS), kCode);
        EXPECT_EQ(b.cpu.ip(), 3);
        EXPECT_EQ(b.cpu.reg(SP), 0x8000);
    }
}

}  // namespace
}  // namespace machine::cpu
