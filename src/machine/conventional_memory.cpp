/*
 * Bounds-checked byte access to the PC's memory, and a first-fit search that places DMA buffers
 * between the live blocks, which the map keeps in address order.
 */
#include "machine/conventional_memory.h"

namespace machine {

ConventionalMemory::ConventionalMemory() : bytes_(kProcessorBytes, 0) {}

std::uint8_t ConventionalMemory::read(std::uint32_t address) const {
    return address < kSizeBytes ? bytes_[address] : 0xFF;
}

void ConventionalMemory::write(std::uint32_t address, std::span<const std::uint8_t> bytes) {
    for (std::uint8_t byte : bytes) {
        if (address >= kSizeBytes) return;
        bytes_[address++] = byte;
    }
}

std::optional<std::uint32_t> ConventionalMemory::allocate(std::uint32_t byteCount) {
    if (byteCount == 0 || byteCount > kPageBytes) return std::nullopt;
    std::uint32_t candidate = kFirstFreeAddress;
    auto next = blocks_.begin();
    for (;;) {
        // A block that would run over a page boundary starts at the boundary.
        const std::uint32_t last = candidate + byteCount - 1;
        // A block of 200h bytes at 1FF00h would end at 200FFh, so it moves to 20000h.
        if (candidate / kPageBytes != last / kPageBytes) candidate = last / kPageBytes * kPageBytes;
        const std::uint32_t end = candidate + byteCount;
        if (end > kEndOfFreeMemory) return std::nullopt;
        while (next != blocks_.end() && next->first + next->second <= candidate) ++next;
        // `next` is the first block ending above the candidate, so checking this one is enough.
        if (next == blocks_.end() || end <= next->first) {
            blocks_.emplace(candidate, byteCount);
            return candidate;
        }
        // Past that block the page rule must be tested again, hence the loop.
        candidate = next->first + next->second;
    }
}

void ConventionalMemory::release(std::uint32_t address) { blocks_.erase(address); }

}  // namespace machine
