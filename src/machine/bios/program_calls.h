#pragma once
// Calls from a C++ service into the program's own code: the handler of an
// interrupt the BIOS raises itself (INT 1Ch at each tick, INT 1Bh on
// Ctrl+Break), whichever handler the table holds, ours or a program's.
#include <cstdint>
#include <initializer_list>

#include "machine/cpu/processor.h"

namespace machine::bios {

// Pushes a word on the program's stack.
void pushWord(cpu::Processor& p, std::uint16_t value);
std::uint16_t readWord(const cpu::Processor& p, std::uint16_t seg, std::uint16_t offset);

// From the service of `fromVector`: the processor goes on in the handler of
// `vector` as if the program had met INT `vector` where the service returns
// to, so that its IRET comes back there. Reached through the service's stub
// (a program's handler chained on), the return is still on the stack: the
// handler's frame goes above it, and the stub's return enters the handler.
void raiseInterrupt(cpu::Processor& p, std::uint8_t fromVector, std::uint8_t vector);

// Takes back the services of `vectors`, which then have none: for a
// service's owner going before the processor.
void dropServices(cpu::Processor& p, std::initializer_list<std::uint8_t> vectors);

// Sets or clears the carry or zero flag of what the program gets back.
void setFlag(cpu::Processor& p, std::uint16_t flag, bool on);

}  // namespace machine::bios
