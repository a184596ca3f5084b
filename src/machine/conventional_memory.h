#pragma once
// The first megabyte of the PC's memory, the part the DMA controllers reach,
// and the allocator that hands out DMA buffers in it. A buffer never crosses
// a 64 KiB physical page: the page register is written once per transfer and
// the controller's address wraps inside the page.
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <vector>

namespace machine {

class ConventionalMemory {
public:
    static constexpr std::uint32_t kSizeBytes = 1u << 20;
    // The processor also reaches the 64 KiB above the first megabyte (with
    // the A20 gate on, FFFF:FFFF is 10FFEFh).
    static constexpr std::uint32_t kProcessorBytes = kSizeBytes + (1u << 16);
    static constexpr std::uint32_t kPageBytes = 1u << 16;
    // Buffers are placed between the end of the resident DOS and shell (the
    // odd address is where their data happens to end) and the display
    // memory at 640 KiB.
    static constexpr std::uint32_t kFirstFreeAddress = 0x1A3C6;
    static constexpr std::uint32_t kEndOfFreeMemory = 0xA0000;

    ConventionalMemory();

    // Addresses at and above 1 MiB read 0xFF (nothing answers) and ignore
    // writes: the DMA controllers do not reach them.
    std::uint8_t read(std::uint32_t address) const;
    void write(std::uint32_t address, std::span<const std::uint8_t> bytes);

    // The processor's view: kProcessorBytes, indexed by physical address.
    std::uint8_t* processorBytes() { return bytes_.data(); }

    // The physical address of a free block of `byteCount` bytes (1 to 64 KiB)
    // that lies within one 64 KiB page, the lowest that fits; nullopt when
    // no such room is left.
    std::optional<std::uint32_t> allocate(std::uint32_t byteCount);
    // Gives back a block that `allocate` returned; other addresses are ignored.
    void release(std::uint32_t address);

private:
    std::vector<std::uint8_t> bytes_;
    std::map<std::uint32_t, std::uint32_t> blocks_;  // start -> length
};

}  // namespace machine
