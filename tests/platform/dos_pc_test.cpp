// One program's PC on the shell's machine: what it gives back when it goes,
// how it names an instruction it does not have, machine time by the
// instructions the program ran, and a program that polls sleeping until
// what it polls changes.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "machine/bios/service_stubs.h"
#include "machine/vga_timing.h"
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
        cpu.setFlags(machine::cpu::flag::IF);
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
    EXPECT_LT(ranAt - due, platform::instructionTime(2, machine::kPeriodInstructionsPerSecond));
}

// A host that wakes late from every wait, as a window's may.
class LateHost : public test::FakeHost {
public:
    explicit LateHost(machine::Nanoseconds late) : late_(late) {}
    void waitUntil(machine::Nanoseconds deadline, host::InputDelivery delivery) override {
        FakeHost::waitUntil(deadline, delivery);
        advance(late_);
    }

private:
    machine::Nanoseconds late_;
};

// What a second of the program's run would take at full speed.
constexpr std::uint64_t kSecondOfInstructions = machine::kPeriodInstructionsPerSecond;
// A second of machine time: what a test waits before it gives its input.
constexpr machine::Nanoseconds kSecond = machine::kNanosecondsPerSecond;

TEST_F(DosPcTest, AProgramPollingForInputSleepsUntilItComesAndTakesItAtOnce) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> code;
        bool key;  // else the left button
    };
    const Case cases[] = {
        // mov ax, 3 / int 33h / mov ah, 1 / int 16h / jz poll / int 20h
        {"INT 33h 03h and INT 16h 01h", {0xB8, 3, 0, 0xCD, 0x33, 0xB4, 1, 0xCD, 0x16, 0x74, 0xF5, 0xCD, 0x20}, true},
        // cli / in al, 64h / test al, 1 / jz poll / in al, 60h / int 20h
        {"port 64h", {0xFA, 0xE4, 0x64, 0xA8, 1, 0x74, 0xFA, 0xE4, 0x60, 0xCD, 0x20}, true},
        // cli / in al, 60h / cmp al, 1Eh ('a' going down) / jne poll / int 20h
        {"port 60h", {0xFA, 0xE4, 0x60, 0x3C, 0x1E, 0x75, 0xFA, 0xCD, 0x20}, true},
        // mov ax, 3 / int 33h / test bl, 1 / jz poll / int 20h
        {"the mouse's buttons", {0xB8, 3, 0, 0xCD, 0x33, 0xF6, 0xC3, 1, 0x74, 0xF6, 0xCD, 0x20}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        machine.clearQuitRequest();
        host.onWait = {};
        platform::DosPc pc(machine);
        place(pc, c.code);
        const machine::Nanoseconds start = machine.now();
        machine::Nanoseconds givenAt = 0;
        host.onWait = [&] {
            if (givenAt == 0 && host.now() >= start + kSecond) {
                givenAt = host.now();
                if (c.key) machine.pressKey({'a', 0});
                else machine.pressButton(machine::MouseButton::Left);
            }
            if (host.now() >= start + 10 * kSecond) machine.requestQuit();
        };
        EXPECT_EQ(platform::runDosPc(pc, host, {}), platform::DosPcEnd::Over);
        ASSERT_NE(givenAt, 0);
        // Asleep but for a few hundred polls at each timer tick and blink.
        EXPECT_LT(pc.processor().instructionCount(), kSecondOfInstructions / 20);
        // Taken no later than the next event after it came.
        EXPECT_LT(machine.now() - givenAt, 60'000'000u);
        if (!c.key) machine.releaseButton(machine::MouseButton::Left);
    }
}

// A game's loop asks for a key every frame: the work between its polls
// keeps it from being taken for a program that waits.
TEST_F(DosPcTest, AProgramThatWorksBetweenItsPollsRunsAtFullSpeed) {
    // poll: mov ah, 1 / int 16h / jnz done / mov cx, 2000 / loop $ / jmp poll / done: int 20h
    const std::vector<std::uint8_t> code = {0xB4, 1, 0xCD, 0x16, 0x75, 0x07, 0xB9, 0xD0,
                                            0x07, 0xE2, 0xFE, 0xEB, 0xF3, 0xCD, 0x20};
    platform::DosPc pc(machine);
    place(pc, code);
    const machine::Nanoseconds start = machine.now();
    host.onWait = [&] {
        if (host.now() >= start + kSecond) machine.requestQuit();
    };
    EXPECT_EQ(platform::runDosPc(pc, host, {}), platform::DosPcEnd::WindowClosed);
    EXPECT_GT(pc.processor().instructionCount(), kSecondOfInstructions * 9 / 10);
}

// The program sees each retrace begin, at its time, however late the host
// wakes: the sleep of a program polling 3DAh ends at the bit's change.
TEST_F(DosPcTest, AProgramWaitingForTheRetraceSleepsToItsStartAndSeesEachOne) {
    // mov dx, 3DAh / mov cx, 70 / frame: in al, dx / test al, 8 / jnz frame /
    // rise: in al, dx / test al, 8 / jz rise / loop frame / int 20h
    const std::vector<std::uint8_t> code = {0xBA, 0xDA, 0x03, 0xB9, 70,   0,    0xEC, 0xA8, 0x08, 0x75,
                                            0xFB, 0xEC, 0xA8, 0x08, 0x74, 0xFB, 0xE2, 0xF4, 0xCD, 0x20};
    for (const machine::Nanoseconds late : {machine::Nanoseconds{0}, machine::Nanoseconds{300'000}}) {
        SCOPED_TRACE(late);
        LateHost late_host(late);
        platform::DosPc pc(machine);
        place(pc, code);
        const machine::Nanoseconds start = machine.now();
        late_host.onWait = [&] {
            if (late_host.now() >= start + 10 * kSecond) machine.requestQuit();
        };
        EXPECT_EQ(platform::runDosPc(pc, late_host, {}), platform::DosPcEnd::Over);
        machine::Nanoseconds rise = start;
        for (int rises = 0; rises < 70;) {
            rise = machine::vga_timing::nextRetraceChange(rise);
            if (machine::vga_timing::inputStatus(rise) & 0x08) ++rises;
        }
        EXPECT_GE(machine.now(), rise);
        EXPECT_LT(machine.now() - rise, 10'000u);
        EXPECT_LT(pc.processor().instructionCount(), kSecondOfInstructions / 20);
    }
}

}  // namespace
