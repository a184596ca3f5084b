#include "test_run.h"

#include <cstdio>

namespace cpu_suite {

namespace {
using machine::cpu::Processor;

// Each test ends on a HLT soon after its one instruction; a repeated string
// instruction may take up to 64 Ki repetitions.
constexpr std::uint64_t kInstructionLimit = 200'000;

struct RegisterName {
    const char* name;
    std::uint16_t* (*field)(machine::cpu::Registers&);
};
constexpr RegisterName kRegisters[] = {
    {"ax", [](machine::cpu::Registers& r) { return &r.gpr[machine::cpu::AX]; }},
    {"cx", [](machine::cpu::Registers& r) { return &r.gpr[machine::cpu::CX]; }},
    {"dx", [](machine::cpu::Registers& r) { return &r.gpr[machine::cpu::DX]; }},
    {"bx", [](machine::cpu::Registers& r) { return &r.gpr[machine::cpu::BX]; }},
    {"sp", [](machine::cpu::Registers& r) { return &r.gpr[machine::cpu::SP]; }},
    {"bp", [](machine::cpu::Registers& r) { return &r.gpr[machine::cpu::BP]; }},
    {"si", [](machine::cpu::Registers& r) { return &r.gpr[machine::cpu::SI]; }},
    {"di", [](machine::cpu::Registers& r) { return &r.gpr[machine::cpu::DI]; }},
    {"es", [](machine::cpu::Registers& r) { return &r.seg[machine::cpu::ES]; }},
    {"cs", [](machine::cpu::Registers& r) { return &r.seg[machine::cpu::CS]; }},
    {"ss", [](machine::cpu::Registers& r) { return &r.seg[machine::cpu::SS]; }},
    {"ds", [](machine::cpu::Registers& r) { return &r.seg[machine::cpu::DS]; }},
    {"ip", [](machine::cpu::Registers& r) { return &r.ip; }},
};

std::string differs(const char* what, unsigned got, unsigned want) {
    char line[64];
    std::snprintf(line, sizeof line, "%s %04X != %04X", what, got, want);
    return line;
}

void append(std::string& out, const std::string& part) {
    if (!out.empty()) out += ", ";
    out += part;
}

std::uint16_t expected(const RecordedTest& test, const char* name) {
    const auto changed = test.final.regs.find(name);
    if (changed != test.final.regs.end()) return changed->second;
    const auto initial = test.initial.regs.find(name);
    return initial != test.initial.regs.end() ? initial->second : 0;
}
}  // namespace

TestBench::TestBench() : cpu_(memory_, io_, nullptr) {}

std::string TestBench::run(const RecordedTest& test, std::uint16_t flagsMask) {
    using namespace machine::cpu;
    cpu_.reset();
    // The recording machine had the A20 line on.
    cpu_.setA20(true);
    Registers loaded;
    for (const auto& r : kRegisters) {
        const auto value = test.initial.regs.find(r.name);
        if (value != test.initial.regs.end()) *r.field(loaded) = value->second;
    }
    for (int i = 0; i < 8; ++i) cpu_.setReg(static_cast<Reg16>(i), loaded.gpr[i]);
    for (int s = 0; s < 4; ++s) cpu_.setSegment(static_cast<Segment>(s), loaded.seg[s]);
    cpu_.setIp(loaded.ip);
    const auto flags = test.initial.regs.find("flags");
    cpu_.setFlags(flags != test.initial.regs.end() ? flags->second : 0);
    std::uint8_t* memory = memory_.processorBytes();
    for (const auto& [address, value] : test.initial.ram) memory[address] = value;

    std::string out;
    if (cpu_.run(kInstructionLimit) != Stop::Halted) append(out, "did not reach its HLT");
    Registers& now = cpu_.registers();
    for (const auto& r : kRegisters) {
        const std::uint16_t want = expected(test, r.name);
        if (*r.field(now) != want) append(out, differs(r.name, *r.field(now), want));
    }
    const std::uint16_t wantFlags = flag::canonical(expected(test, "flags"));
    if ((cpu_.flags() & flagsMask) != (wantFlags & flagsMask))
        append(out, differs("flags", cpu_.flags() & flagsMask, wantFlags & flagsMask));
    for (const auto& [address, value] : test.final.ram) {
        if (memory[address] != value) {
            char where[32];
            std::snprintf(where, sizeof where, "[%06X]", address);
            append(out, differs(where, memory[address], value));
        }
    }
    return out;
}

}  // namespace cpu_suite
