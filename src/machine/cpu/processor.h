#pragma once
// An 80286 in real mode. It runs from the machine's memory (ConventionalMemory,
// 1 MiB and the 64 KiB above it, through the A20 gate) and ports (IoBus), takes
// hardware interrupts from the InterruptController when IF is set, and vectors
// exceptions and INT n through the interrupt vector table. Interrupt services
// written in C++ can take a vector (setService); a program that puts a handler
// of its own into the table gets its own.
//
// run() executes a given number of instructions at most and returns why it
// stopped; it never waits, allocates or locks, so that the page can run it in
// slices between its own yields. The instruction count is exact: the same
// program with the same inputs reaches the same state after the same count.
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>

#include "machine/cpu/registers.h"
#include "machine/memory_window.h"

namespace machine {
class ConventionalMemory;
class InterruptController;
class IoBus;
}  // namespace machine

namespace machine::cpu {

enum class Stop {
    Budget,         // the instructions asked for have run
    Halted,         // HLT with no interrupt to take
    ProtectedMode,  // LMSW set PE: protected mode is not emulated
    Waiting,        // a service is waiting for something (waitInService)
    SliceEnded,     // a service ended the slice (endSlice)
};

class Processor {
public:
    // An interrupt service: it sees and changes the registers of the program
    // that raised the interrupt, and its flags are the ones the program gets back.
    using Service = std::function<void(Processor&)>;
    // The primary interrupt controller's lines 0-7 arrive as these vectors.
    static constexpr int kIrqVectorBase = 8;

    // `interrupts` may be null: nothing then interrupts the processor.
    Processor(ConventionalMemory& memory, IoBus& io, InterruptController* interrupts);
    Processor(const Processor&) = delete;
    Processor& operator=(const Processor&) = delete;

    // The state after RESET: CS:IP = F000:FFF0, flags clear, MSW FFF0h.
    void reset();
    Stop run(std::uint64_t maxInstructions);

    Registers& registers() { return regs_; }
    const Registers& registers() const { return regs_; }
    std::uint16_t reg(Reg16 r) const { return regs_.gpr[r]; }
    void setReg(Reg16 r, std::uint16_t value) { regs_.gpr[r] = value; }
    std::uint16_t segment(Segment s) const { return regs_.seg[s]; }
    void setSegment(Segment s, std::uint16_t value);
    std::uint16_t ip() const { return regs_.ip; }
    void setIp(std::uint16_t value) { regs_.ip = value; }
    std::uint16_t flags() const { return regs_.flags; }
    // Loads FLAGS as POPF does: the bits a real-mode 286 keeps fixed stay fixed.
    void setFlags(std::uint16_t value);
    std::uint16_t machineStatusWord() const { return msw_; }

    // Off, physical addresses wrap at 1 MiB as on an 8086; on, the 64 KiB
    // above it are reached.
    void setA20(bool enabled) { a20Mask_ = enabled ? 0x1FFFFF : 0x0FFFFF; }
    bool a20() const { return a20Mask_ != 0x0FFFFF; }

    std::uint8_t readByte(std::uint16_t seg, std::uint16_t offset) const;
    void writeByte(std::uint16_t seg, std::uint16_t offset, std::uint8_t value);

    // Registers `service` for `vector`: the vector's table entry is pointed
    // at stubSegment:stubOffset, where three bytes are written that call the
    // service when a program's handler chains on to it (a far jump or call
    // to the old entry). INT n, exceptions and hardware interrupts ask the
    // service directly while the entry still points there.
    void setService(std::uint8_t vector, Service service, std::uint16_t stubSegment, std::uint16_t stubOffset);

    // From a service asked by INT n (or through its stub): it cannot answer
    // yet (no key has come). The program stays at its INT, which asks the
    // service again when the processor next runs, and run() returns
    // Stop::Waiting after this instruction. Not for hardware interrupts.
    void waitInService() { waiting_ = true; stopAt_ = count_; }
    // From a service: run() returns Stop::SliceEnded after this instruction
    // (the program ended, or whoever runs the processor has work to do).
    void endSlice() { sliceEnded_ = true; stopAt_ = count_; }

    // Reads and writes of physical addresses in MemoryWindow's range go to
    // `window` instead of memory (null: plain memory again). Instructions are
    // still fetched from memory.
    void setMemoryWindow(MemoryWindow* window) {
        window_ = window;
        windowBytes_ = window ? MemoryWindow::kBytes : 0;
    }

    // Instructions executed since construction; each repetition of a
    // repeated string instruction counts as one.
    std::uint64_t instructionCount() const { return count_; }
    bool halted() const { return halted_; }
    // A halted processor goes on after its HLT, as an interrupt that a
    // device's C++ side delivers itself (a mouse handler entered between
    // slices) would make it.
    void wake() {
        halted_ = false;
        attention_ = true;
    }
    // Makes run() look for a hardware interrupt before its next instruction;
    // for whoever raises a line between slices.
    void noteInterruptLine() { attention_ = true; }

private:
    // A decoded ModR/M byte with its effective address.
    struct ModRm {
        std::uint8_t mod;
        std::uint8_t reg;
        std::uint8_t rm;
        std::uint8_t seg;
        std::uint16_t offset;
    };
    enum class Rep : std::uint8_t { None, WhileEqual, WhileNotEqual };

    // processor.cpp
    bool handleAttention();
    void undoOverrun();
    void takeHardwareInterrupt();
    void interrupt(std::uint8_t vector);
    void fault(std::uint8_t vector);
    bool callService(std::uint8_t vector);
    void serviceTrap();
    void loadSegment(int s, std::uint16_t value);

    // execute.cpp: one instruction, prefixes included.
    [[gnu::always_inline]] inline void step();
    bool tooLong(int prefixes);
    template <int Which, int Form>
    [[gnu::always_inline]] inline void aluForm();
    void jumpIf(bool taken);
    void executeMisc(std::uint8_t op);
    void executeStackAndFlags(std::uint8_t op);
    void executeMoves(std::uint8_t op);
    void executeSegmentMoves(std::uint8_t op);
    void executeControl(std::uint8_t op);
    void executeFlow(std::uint8_t op);
    // execute_groups.cpp
    void groupImmediate(std::uint8_t op);
    void groupShift(std::uint8_t op);
    void groupUnary(std::uint8_t op);
    void multiply(bool word, bool isSigned, std::uint32_t v);
    void groupIncDec(std::uint8_t op);
    void groupIndirect();
    void groupMultiplyImmediate(std::uint8_t op);
    void decimalAdjust(std::uint8_t op);
    void enter();
    void bound();
    void loadFarPointer(int s);
    void escape();
    void extended();
    void extendedSystem();
    // execute_divide.cpp
    void divide(bool word, bool isSigned, std::uint32_t v);
    void divideError(bool word, std::uint32_t n, std::uint32_t v, bool isSigned);
    // execute_strings.cpp
    void stringOp(std::uint8_t op);
    template <typename Body>
    void repeat(Body body, bool compares, bool comparesBoth = false);

    // The smallest accessors (fetching, registers, the snapshot) are always
    // inlined: a build for size (the page's) would otherwise make a call of
    // each of them, and inlined they take little more room than the call.
    // Fetching from CS:IP.
    [[gnu::always_inline]] std::uint8_t fetch8() {
        const std::uint8_t b = mem_[(base_[CS] + regs_.ip) & a20Mask_];
        ++regs_.ip;
        return b;
    }
    [[gnu::always_inline]] std::uint16_t fetch16() {
        const std::uint16_t lo = fetch8();
        return static_cast<std::uint16_t>(lo | (fetch8() << 8));
    }
    // The ModR/M byte; a register operand is decoded here, inline, a memory
    // operand's address in decodeAddress.
    [[gnu::always_inline]] ModRm decode() {
        const std::uint8_t b = fetch8();
        if (b >= 0xC0) return {3, static_cast<std::uint8_t>((b >> 3) & 7), static_cast<std::uint8_t>(b & 7), DS, 0};
        return decodeAddress(b);
    }
    ModRm decodeAddress(std::uint8_t b);

    // Memory through a segment register's base.
    [[gnu::always_inline]] int seg(int defaultSeg) const { return override_ >= 0 ? override_ : defaultSeg; }
    std::uint8_t rd8(int s, std::uint16_t off) const {
        const std::uint32_t a = (base_[s] + off) & a20Mask_;
        if (a - MemoryWindow::kStart < windowBytes_) [[unlikely]]
            return window_->read(a);
        return mem_[a];
    }
    void wr8(int s, std::uint16_t off, std::uint8_t v) {
        if (overrun_) return;
        const std::uint32_t a = (base_[s] + off) & a20Mask_;
        if (a - MemoryWindow::kStart < windowBytes_) [[unlikely]]
            return window_->write(a, v);
        mem_[a] = v;
    }
    // Whether a word at `a` touches the memory window.
    bool inWindow16(std::uint32_t a) const { return a + 1 - MemoryWindow::kStart < windowBytes_ + (windowBytes_ != 0); }
    // A word at offset FFFFh would run past the segment's end: the 286
    // faults (interrupt 13) instead of wrapping. The access does nothing;
    // the instruction is undone before the next one (handleAttention).
    std::uint16_t rd16(int s, std::uint16_t off) {
        const std::uint32_t a = (base_[s] + off) & a20Mask_;
        if (off != 0xFFFF && a != 0xFFFFF && !inWindow16(a)) {
            std::uint16_t v;
            std::memcpy(&v, mem_ + a, 2);
            return v;
        }
        if (off == 0xFFFF) {
            segmentOverrun(false);
            return 0;
        }
        return static_cast<std::uint16_t>(rd8(s, off) | (rd8(s, static_cast<std::uint16_t>(off + 1)) << 8));
    }
    void wr16(int s, std::uint16_t off, std::uint16_t v) {
        const std::uint32_t a = (base_[s] + off) & a20Mask_;
        if (off != 0xFFFF && a != 0xFFFFF && !overrun_ && !inWindow16(a)) {
            std::memcpy(mem_ + a, &v, 2);
            return;
        }
        if (off == 0xFFFF) segmentOverrun(true);
        if (overrun_) return;
        wr8(s, off, static_cast<std::uint8_t>(v));
        wr8(s, static_cast<std::uint16_t>(off + 1), static_cast<std::uint8_t>(v >> 8));
    }
    void segmentOverrun(bool onWrite) {
        if (!overrun_) overrunOnWrite_ = onWrite;
        overrun_ = attention_ = true;
    }
    [[gnu::always_inline]] std::uint8_t& r8(int i) { return reinterpret_cast<std::uint8_t*>(&regs_.gpr[i & 3])[i >> 2]; }
    [[gnu::always_inline]] std::uint16_t& r16(int i) { return regs_.gpr[i]; }
    std::uint8_t getRm8(const ModRm& m) { return m.mod == 3 ? r8(m.rm) : rd8(m.seg, m.offset); }
    std::uint16_t getRm16(const ModRm& m) { return m.mod == 3 ? r16(m.rm) : rd16(m.seg, m.offset); }
    void setRm8(const ModRm& m, std::uint8_t v) {
        if (m.mod == 3) r8(m.rm) = v;
        else wr8(m.seg, m.offset, v);
    }
    void setRm16(const ModRm& m, std::uint16_t v) {
        if (m.mod == 3) r16(m.rm) = v;
        else wr16(m.seg, m.offset, v);
    }
    // Before an instruction's first memory access: the registers it may
    // have to be undone to.
    [[gnu::always_inline]] void snapshot() {
        if (snapped_) return;
        saved_ = regs_;
        snapped_ = true;
    }
    void push(std::uint16_t v) {
        snapshot();
        regs_.gpr[SP] = static_cast<std::uint16_t>(regs_.gpr[SP] - 2);
        wr16(SS, regs_.gpr[SP], v);
    }
    std::uint16_t pop() {
        snapshot();
        const std::uint16_t v = rd16(SS, regs_.gpr[SP]);
        regs_.gpr[SP] = static_cast<std::uint16_t>(regs_.gpr[SP] + 2);
        return v;
    }
    std::uint8_t portIn8(std::uint16_t port);
    std::uint16_t portIn16(std::uint16_t port);
    void portOut8(std::uint16_t port, std::uint8_t v);
    void portOut16(std::uint16_t port, std::uint16_t v);
    void noteInterruptChanges();
    void farJump(std::uint16_t cs, std::uint16_t ip) {
        loadSegment(CS, cs);
        regs_.ip = ip;
    }
    void setIf(bool on);

    Registers regs_;
    // The registers as the current instruction found them, to undo it when
    // it faults on a segment overrun; taken at its first memory access.
    Registers saved_;
    bool snapped_ = false;
    std::uint32_t base_[4] = {};
    std::uint8_t* mem_;
    std::uint32_t a20Mask_ = 0x0FFFFF;
    std::uint16_t msw_ = msw::AtReset;
    std::uint32_t idtBase_ = 0;
    std::uint16_t idtLimit_ = 0x3FF;
    std::uint32_t gdtBase_ = 0;
    std::uint16_t gdtLimit_ = 0;

    // Per instruction: the IP of its first prefix, the segment override
    // (-1 for none) and the repeat prefix.
    std::uint16_t startIp_ = 0;
    int override_ = -1;
    Rep rep_ = Rep::None;

    std::uint64_t count_ = 0;
    std::uint64_t stopAt_ = 0;
    // Something to look at before the next instruction: a possible hardware
    // interrupt, the end of an interrupt shadow, a single-step trap, a stop.
    bool attention_ = true;
    bool shadow_ = false;
    bool trapPending_ = false;
    bool halted_ = false;
    bool protectedModeAsked_ = false;
    bool overrun_ = false;
    bool overrunOnWrite_ = false;
    bool waiting_ = false;
    bool sliceEnded_ = false;
    MemoryWindow* window_ = nullptr;
    std::uint32_t windowBytes_ = 0;

    IoBus& io_;
    InterruptController* interrupts_;
    // The controller's change count when handleAttention last looked at it.
    std::uint32_t seenInterruptChanges_ = 0;
    std::array<Service, 256> services_;
    std::array<std::uint32_t, 256> serviceEntry_{};  // segment:offset the table held at registration
};

}  // namespace machine::cpu
