#include "machine/cpu/speed_loops.h"

namespace machine::cpu::speed {

const char* loopName(Loop loop) {
    switch (loop) {
        case Loop::AluLoop: return "AluLoop";
        case Loop::StringCopy: return "StringCopy";
        case Loop::CallsAndPorts: return "CallsAndPorts";
    }
    return "";
}

std::vector<std::uint8_t> loopProgram(Loop loop) {
    switch (loop) {
        case Loop::AluLoop:
            return {
                0x01, 0xD8,  // 0: add ax, bx
                0x31, 0xC2,  // 2: xor dx, ax
                0x46,        // 4: inc si
                0x49,        // 5: dec cx
                0x75, 0xF8,  // 6: jnz 0
                0xEB, 0xF6,  // 8: jmp 0
            };
        case Loop::StringCopy:
            return {
                0xB9, 0xE8, 0x03,  // 00: mov cx, 1000
                0x31, 0xF6,        // 03: xor si, si
                0x31, 0xFF,        // 05: xor di, di
                0xF3, 0xA5,        // 07: rep movsw
                0xB9, 0xC8, 0x00,  // 09: mov cx, 200
                0x31, 0xF6,        // 0C: xor si, si
                0xAC,              // 0E: lodsb
                0xAA,              // 0F: stosb
                0xE2, 0xFC,        // 10: loop 0E
                0xEB, 0xEC,        // 12: jmp 0
            };
        case Loop::CallsAndPorts:
            return {
                0xE8, 0x0B, 0x00,              // 00: call 0E
                0x9A, 0x0F, 0x00, 0x00, 0x10,  // 03: call 1000:000F
                0xE4, 0x60,                    // 08: in al, 60h
                0xE6, 0x61,                    // 0A: out 61h, al
                0xEB, 0xF2,                    // 0C: jmp 0
                0xC3,                          // 0E: ret
                0xCB,                          // 0F: retf
            };
    }
    return {};
}

LoopMachine::LoopMachine(Loop loop) {
    const std::vector<std::uint8_t> program = loopProgram(loop);
    for (std::size_t i = 0; i < program.size(); ++i) cpu.writeByte(0x1000, static_cast<std::uint16_t>(i), program[i]);
    cpu.setSegment(CS, 0x1000);
    cpu.setIp(0);
    cpu.setSegment(SS, 0x2000);
    cpu.setReg(SP, 0xFFFE);
    cpu.setSegment(DS, 0x3000);
    cpu.setSegment(ES, 0x4000);
    cpu.setReg(BX, 3);
    cpu.setFlags(flag::IF);
}

}  // namespace machine::cpu::speed
