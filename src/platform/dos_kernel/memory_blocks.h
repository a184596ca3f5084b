#pragma once
// DOS's memory control blocks: a chain of paragraphs, each block headed by
// 16 bytes ('M', or 'Z' for the last; the owner's PSP, 0 when free; the
// size in paragraphs; the owner's name at 8), from the end of DOS's own
// tables up to the display memory at A000h. Allocation takes the first
// block that fits, as DOS does by default.
#include <cstdint>
#include <string_view>

#include "machine/cpu/processor.h"

namespace platform::dos_kernel {

class MemoryBlocks {
public:
    static constexpr std::uint16_t kDosOwner = 0x0008;

    explicit MemoryBlocks(machine::cpu::Processor& cpu) : cpu_(cpu) {}

    // One free block from the header at `first` to `end` (exclusive).
    void reset(std::uint16_t first, std::uint16_t end);
    std::uint16_t first() const { return first_; }

    // `segment` is the block's first paragraph after its header. On error
    // 8, `largest` is the largest block that could be had.
    struct Outcome {
        std::uint16_t error = 0;
        std::uint16_t segment = 0;
        std::uint16_t largest = 0;
    };
    Outcome allocate(std::uint16_t paragraphs, std::uint16_t owner);
    std::uint16_t release(std::uint16_t segment);
    Outcome resize(std::uint16_t segment, std::uint16_t paragraphs);
    void releaseOwnedBy(std::uint16_t owner);
    // The largest free block; error 7 when the chain is broken.
    Outcome largestFree();

    void setOwner(std::uint16_t segment, std::uint16_t owner, std::string_view name = {});
    std::uint16_t sizeOf(std::uint16_t segment) const;

private:
    struct Header {
        std::uint8_t kind = 0;
        std::uint16_t owner = 0;
        std::uint16_t size = 0;
    };
    Header read(std::uint16_t header) const;
    void write(std::uint16_t header, const Header& value);
    static std::uint16_t next(std::uint16_t header, const Header& value) {
        return static_cast<std::uint16_t>(header + 1 + value.size);
    }
    // Joins free blocks that follow one another; false when the chain is broken.
    bool mergeFree();
    // The header of the block whose data starts at `segment`, 0 when none.
    std::uint16_t headerOf(std::uint16_t segment) const;
    void split(std::uint16_t header, Header& value, std::uint16_t paragraphs);

    machine::cpu::Processor& cpu_;
    std::uint16_t first_ = 0;
};

}  // namespace platform::dos_kernel
