// Conventional memory of the machine, for the shell's DMA buffers.
#include "platform/memory_services.h"

#include <span>

#include "platform/runtime.h"

namespace {

std::uint32_t physicalAddress(MemoryAddress address) {
    // The mask wraps addresses past the first megabyte to its start: FFFF:0010 gives 0x100000,
    // which becomes 0.
    return (std::uint32_t{address.segment} * 16 + address.offset) & 0xFFFFF;
}

}  // namespace

MemoryAddress AllocateDmaBuffer(std::int16_t byteCount, Where where) {
    platform::enterOperation(where);
    // Checked while still signed: the cast below would turn -1 into 4294967295.
    if (byteCount < 1) RaiseFailure(Failure::IllegalFunctionCall, where);
    const auto address = platform::runtime().machine.memory.allocate(static_cast<std::uint32_t>(byteCount));
    if (!address) RaiseFailure(Failure::OutOfMemory, where);
    platform::noteActivity();
    // Normalised: the offset below 16, the rest in the segment.
    return MemoryAddress{static_cast<std::uint16_t>(*address >> 4), static_cast<std::uint16_t>(*address & 0xF)};
}

void FreeDmaBuffer(MemoryAddress buffer, Where where) {
    platform::enterOperation(where);
    // The block is found by its physical address, so 1234:0005 and 1000:2345 both name the one at
    // 0x12345.
    platform::runtime().machine.memory.release(physicalAddress(buffer));
    platform::noteActivity();
}

void CopyToMemory(MemoryAddress to, const std::string& bytes, Where where) {
    platform::enterOperation(where);
    // The length comes from the string's size, so zero bytes inside it are copied too.
    platform::runtime().machine.memory.write(
        physicalAddress(to), std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    platform::noteActivity();
}
