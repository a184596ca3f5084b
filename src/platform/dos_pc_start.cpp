// Until the DOS kernel of this PC runs programs: a flat image at PSP:0100
// with INT 20h and INT 21h's ends (00h, 4Ch); every other DOS function
// stops the program with its name.
#include "platform/dos_pc_start.h"

#include <cstdio>

#include "machine/bios/service_stubs.h"
#include "platform/dos_pc.h"
#include "platform/dos_runner.h"

namespace platform {

namespace {

using machine::cpu::Processor;

constexpr std::uint16_t kProgramSegment = 0x1000;
constexpr std::uint16_t kImageOffset = 0x100;
constexpr std::uint16_t kTailOffset = 0x80;
constexpr std::size_t kLongestTail = 126;
// The image may reach up to FFFDh: 10000h - 100h - 2 = FEFEh bytes, which leaves the segment's top
// word for the stack's first entry.
constexpr std::size_t kLongestFlatImage = 0x10000 - kImageOffset - 2;

void writeBytes(Processor& cpu, std::uint16_t seg, std::uint16_t offset, const std::string& bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i)
        cpu.writeByte(seg, static_cast<std::uint16_t>(offset + i), static_cast<std::uint8_t>(bytes[i]));
}

// The program segment prefix's INT 20h, top of memory and command tail.
void writePrefix(Processor& cpu, const DosProgramLaunch& launch) {
    // The length is given because the third byte is zero and would end the literal. The last two
    // bytes are the word A000h, low byte first.
    writeBytes(cpu, kProgramSegment, 0, std::string("\xCD\x20\x00\xA0", 4));
    std::string tail;
    for (const std::string& word : launch.arguments) tail += " " + word;
    // With 126 characters at most, the text from 81h and its carriage return end at FFh, just
    // below the image. The count leaves out the carriage return: the words A and B give a tail of
    // 4 characters, each word with a space before it.
    if (tail.size() > kLongestTail) tail.resize(kLongestTail);
    cpu.writeByte(kProgramSegment, kTailOffset, static_cast<std::uint8_t>(tail.size()));
    writeBytes(cpu, kProgramSegment, kTailOffset + 1, tail + "\r");
}

std::string functionName(std::uint8_t function) {
    char name[32];
    std::snprintf(name, sizeof name, "DOS function %02Xh (INT 21h)", function);
    return name;
}

void registerEnds(DosPc& pc) {
    using machine::bios::kStubSegment;
    using machine::bios::stubOffset;
    Processor& cpu = pc.processor();
    cpu.setService(0x20, [&pc](Processor&) { pc.end(0); }, kStubSegment, stubOffset(0x20));
    cpu.setService(
        0x21,
        [&pc](Processor& p) {
            // AH picks the function and AL is the exit code: AX=4C03h ends the program with status
            // 3.
            const std::uint16_t ax = p.reg(machine::cpu::AX);
            const std::uint8_t function = static_cast<std::uint8_t>(ax >> 8);
            if (function == 0x00) pc.end(0);
            else if (function == 0x4C) pc.end(ax & 0xFF);
            else pc.refuse(functionName(function));
        },
        kStubSegment, stubOffset(0x21));
}

}  // namespace

void startProgram(DosPc& pc, const std::string& image, const DosProgramLaunch& launch) {
    Processor& cpu = pc.processor();
    registerEnds(pc);
    // Checked before anything is written to memory, since the code below loads only flat images.
    if (image.size() >= 2 && image.compare(0, 2, "MZ") == 0) {
        pc.refuse("an MZ executable's loader");
        return;
    }
    writePrefix(cpu, launch);
    writeBytes(cpu, kProgramSegment, kImageOffset, image.substr(0, kLongestFlatImage));
    for (int s : {machine::cpu::ES, machine::cpu::CS, machine::cpu::SS, machine::cpu::DS})
        cpu.setSegment(static_cast<machine::cpu::Segment>(s), kProgramSegment);
    cpu.setIp(kImageOffset);
    // A near RET at the program's top level pops the zero word at FFFEh and lands on offset 0,
    // where the prefix holds INT 20h, which ends the program with status 0.
    cpu.setReg(machine::cpu::SP, 0xFFFE);
    cpu.writeByte(kProgramSegment, 0xFFFE, 0);
    cpu.writeByte(kProgramSegment, 0xFFFF, 0);
    cpu.setFlags(0x0202);
}

}  // namespace platform
