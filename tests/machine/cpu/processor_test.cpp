// What the recorded chip tests do not reach: hardware interrupts and the
// shadow after STI / MOV SS / POP SS, HLT until an interrupt, the A20 gate,
// the instruction count and slices, LMSW entering protected mode, the C++
// interrupt services against a program's own handler, services that wait or
// end the slice, and the memory window.
#include "machine/cpu/processor.h"

#include <gtest/gtest.h>

#include <utility>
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

TEST(ProcessorInterrupts, AnInterruptAPortAccessLetsThroughComesRightAfterTheNextOut) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> access;  // runs after STI, NOP; the interrupt then finds the program after it
        int line;
        void (*before)(InterruptController& pic);
    };
    constexpr std::uint8_t kMovAl = 0xB0, kOut = 0xE6, kIn = 0xE4;
    const Case cases[] = {
        {"unmasking a pending line", {kMovAl, 0xB0, kOut, 0x21}, 3, [](InterruptController& pic) { pic.raise(3); }},
        {"ending the interrupt in service",
         {kMovAl, 0x20, kOut, 0x20},
         1,
         [](InterruptController& pic) {
             pic.raise(0);
             pic.acknowledge();
             pic.raise(1);
         }},
        {"a device raising its line when written", {kOut, 0x40}, 0, nullptr},
        {"a device raising its line when read, then an OUT elsewhere", {kIn, 0x60, kOut, 0x80}, 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> program = {kSti, kNop};
        program.insert(program.end(), c.access.begin(), c.access.end());
        const auto after = static_cast<std::uint16_t>(program.size());
        program.insert(program.end(), {kNop, kNop, kHlt});
        Bench b(program);
        PortClaim timer = b.io.claim(0x40, 1, nullptr, [&b](std::uint16_t, std::uint8_t) { b.pic.raise(0); });
        PortClaim keyboard = b.io.claim(0x60, 1, [&b](std::uint16_t) { b.pic.raise(1); return std::uint8_t{0}; }, nullptr);
        if (c.before) c.before(b.pic);
        EXPECT_EQ(b.cpu.run(100), Stop::Halted);
        EXPECT_EQ(b.cpu.segment(CS), kHandler);
        EXPECT_EQ(b.stackWord(0), after);
        EXPECT_NE(b.pic.inService() & (1 << c.line), 0);
    }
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

// A program's INT 16h handler that chains on to the service's stub with
// interrupts open, as a keyboard handler does: STI; PUSHF; CALL F000:0100; IRET.
const std::vector<std::uint8_t> kChainingHandler = {kSti, 0x9C, 0x9A, 0x00, 0x01, 0x00, 0xF0, 0xCF};

TEST(ProcessorServices, AWaitingServiceIsAskedAgainByTheSameIntOnEveryRun) {
    // INT 16h; HLT. The service answers once SI is set, which the IRQ 0
    // handler (INC SI; IRET) does: the interrupt comes in while the program
    // waits and returns to the INT, which asks again.
    for (const bool chains : {false, true}) {
        SCOPED_TRACE(chains ? "through a handler that chains on" : "straight from the INT");
        Bench b({0xCD, 0x16, kHlt});
        int asked = 0;
        b.cpu.setService(0x16, [&asked](Processor& cpu) {
            ++asked;
            if (cpu.reg(SI) == 0) return cpu.waitInService();
            cpu.setReg(AX, 0x1C0D);
        }, 0xF000, 0x0100);
        if (chains) {
            b.load(0x3000, 0, kChainingHandler);
            b.setVector(0x16, 0x3000, 0);
        }
        b.load(0x4000, 0, {0x46, 0xCF});
        b.setVector(8, 0x4000, 0);
        b.cpu.setFlags(flag::IF);
        const std::uint16_t waitingSp = chains ? 0x8000 - 12 : 0x8000;
        const std::uint16_t waitingCs = chains ? 0xF000 : kCode;
        for (int run = 1; run <= 2; ++run) {
            EXPECT_EQ(b.cpu.run(100), Stop::Waiting);
            EXPECT_EQ(asked, run);
            EXPECT_EQ(b.cpu.segment(CS), waitingCs);
            EXPECT_EQ(b.cpu.ip(), chains ? 0x0100 : 0);
            EXPECT_EQ(b.cpu.reg(SP), waitingSp);
        }
        b.pic.raise(0);
        EXPECT_EQ(b.cpu.run(100), Stop::Halted);
        EXPECT_EQ(asked, 3);
        EXPECT_EQ(b.cpu.reg(SI), 1);
        EXPECT_EQ(b.cpu.reg(AX), 0x1C0D);
        EXPECT_EQ(b.cpu.segment(CS), kCode);
        EXPECT_EQ(b.cpu.ip(), 3);
        EXPECT_EQ(b.cpu.reg(SP), 0x8000);
    }
}

TEST(ProcessorServices, EndSliceStopsTheRunAfterTheServiceAndTheNextRunGoesOn) {
    // INT 16h; INC AX; HLT.
    for (const bool chains : {false, true}) {
        SCOPED_TRACE(chains ? "through a handler that chains on" : "straight from the INT");
        Bench b({0xCD, 0x16, 0x40, kHlt});
        int asked = 0;
        b.cpu.setService(0x16, [&asked](Processor& cpu) {
            ++asked;
            cpu.endSlice();
        }, 0xF000, 0x0100);
        if (chains) {
            b.load(0x3000, 0, kChainingHandler);
            b.setVector(0x16, 0x3000, 0);
        }
        EXPECT_EQ(b.cpu.run(100), Stop::SliceEnded);
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(b.cpu.reg(AX), 0);
        // Straight from the INT the program is past it; through the handler,
        // the stub has returned into the handler after its CALL.
        EXPECT_EQ(b.cpu.segment(CS), chains ? 0x3000 : kCode);
        EXPECT_EQ(b.cpu.ip(), chains ? 7 : 2);
        EXPECT_EQ(b.cpu.run(100), Stop::Halted);
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(b.cpu.reg(AX), 1);
        EXPECT_EQ(b.cpu.ip(), 4);
        EXPECT_EQ(b.cpu.reg(SP), 0x8000);
    }
}

// Every read answers the address's low byte XOR 5Ah; writes are kept in order.
struct RecordingWindow : MemoryWindow {
    std::vector<std::uint32_t> reads;
    std::vector<std::pair<std::uint32_t, std::uint8_t>> writes;
    std::uint8_t read(std::uint32_t address) override {
        reads.push_back(address);
        return static_cast<std::uint8_t>(address ^ 0x5A);
    }
    void write(std::uint32_t address, std::uint8_t value) override { writes.emplace_back(address, value); }
};

TEST(ProcessorMemory, TheWindowTakesEveryByteInItsRangeAndMemoryTheRest) {
    using Writes = std::vector<std::pair<std::uint32_t, std::uint8_t>>;
    struct Case {
        const char* what;
        std::vector<std::uint8_t> program;
        std::uint16_t ds, es, si, di, cx, ax;
        std::vector<std::uint32_t> reads;
        Writes writes;
        std::uint16_t axAfter;
        Writes memoryAfter;  // physical address and the byte memory holds
    };
    // Memory holds 33h at 9FFFFh and 44h at C0000h, just outside the window.
    const Case cases[] = {
        {"MOV [0010h], AL", {0xA2, 0x10, 0x00}, 0xA000, 0, 0, 0, 0, 0x0077, {}, {{0xA0010, 0x77}}, 0x0077,
         {{0xA0010, 0x00}}},
        {"MOV AL, [0010h]", {0xA0, 0x10, 0x00}, 0xA000, 0, 0, 0, 0, 0x1100, {0xA0010}, {}, 0x114A, {}},
        {"a word read at 9FFFFh", {0xA1, 0x0F, 0x00}, 0x9FFF, 0, 0, 0, 0, 0, {0xA0000}, {}, 0x5A33, {}},
        {"a word write at 9FFFFh", {0xA3, 0x0F, 0x00}, 0x9FFF, 0, 0, 0, 0, 0xBEEF, {}, {{0xA0000, 0xBE}}, 0xBEEF,
         {{0x9FFFF, 0xEF}}},
        {"a word read at BFFFFh", {0xA1, 0x0F, 0x00}, 0xBFFF, 0, 0, 0, 0, 0, {0xBFFFF}, {}, 0x44A5, {}},
        {"a word write at BFFFFh", {0xA3, 0x0F, 0x00}, 0xBFFF, 0, 0, 0, 0, 0xBEEF, {}, {{0xBFFFF, 0xEF}}, 0xBEEF,
         {{0xC0000, 0xBE}}},
        {"REP STOSW into the window", {0xF3, 0xAB}, 0, 0xA000, 0, 0x10, 2, 0x1234, {},
         {{0xA0010, 0x34}, {0xA0011, 0x12}, {0xA0012, 0x34}, {0xA0013, 0x12}}, 0x1234, {{0xA0010, 0}}},
        {"REP MOVSB out of the window", {0xF3, 0xA4}, 0xA000, 0x3000, 4, 0, 3, 0, {0xA0004, 0xA0005, 0xA0006}, {}, 0,
         {{0x30000, 0x5E}, {0x30001, 0x5F}, {0x30002, 0x5C}}},
        {"REP MOVSW from memory into the window", {0xF3, 0xA5}, 0x9FFF, 0xA000, 0x000F, 0, 1, 0, {0xA0000}, {{0xA0000, 0x33}, {0xA0001, 0x5A}}, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> program = c.program;
        program.push_back(kHlt);
        Bench b(program);
        b.memory.processorBytes()[0x9FFFF] = 0x33;
        b.memory.processorBytes()[0xC0000] = 0x44;
        RecordingWindow window;
        b.cpu.setMemoryWindow(&window);
        b.cpu.setSegment(DS, c.ds);
        b.cpu.setSegment(ES, c.es);
        b.cpu.setReg(SI, c.si);
        b.cpu.setReg(DI, c.di);
        b.cpu.setReg(CX, c.cx);
        b.cpu.setReg(AX, c.ax);
        EXPECT_EQ(b.cpu.run(100), Stop::Halted);
        EXPECT_EQ(window.reads, c.reads);
        EXPECT_EQ(window.writes, c.writes);
        EXPECT_EQ(b.cpu.reg(AX), c.axAfter);
        for (const auto& [address, value] : c.memoryAfter) EXPECT_EQ(b.memory.processorBytes()[address], value) << std::hex << address;
    }
}

TEST(ProcessorMemory, ReadByteAndWriteByteGoThroughTheWindowUntilItIsTakenAway) {
    Bench b({kHlt});
    RecordingWindow window;
    b.cpu.setMemoryWindow(&window);
    b.cpu.writeByte(0xB800, 0x0002, 0x41);
    EXPECT_EQ(b.cpu.readByte(0xB800, 0x0003), 0x03 ^ 0x5A);
    EXPECT_EQ(window.writes, (std::vector<std::pair<std::uint32_t, std::uint8_t>>{{0xB8002, 0x41}}));
    EXPECT_EQ(b.memory.processorBytes()[0xB8002], 0);
    b.cpu.setMemoryWindow(nullptr);
    b.cpu.writeByte(0xB800, 0x0002, 0x42);
    EXPECT_EQ(b.cpu.readByte(0xB800, 0x0002), 0x42);
    EXPECT_EQ(window.writes.size(), 1u);
}

}  // namespace
}  // namespace machine::cpu
