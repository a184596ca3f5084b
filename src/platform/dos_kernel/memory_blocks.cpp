/*
 * Keeps the chain of memory blocks inside the guest's own memory, so a running program can read or
 * overwrite the headers; the object itself remembers only where the first one lies. Each walk
 * starts there and steps from header to header by block size. Allocating, resizing and measuring
 * begin with a merge pass that joins free neighbours and checks the kind bytes, and the unbounded
 * loops after it rely on that check. The chain must be laid out by a reset before anything else is
 * called.
 */
#include "platform/dos_kernel/memory_blocks.h"

#include <algorithm>

#include "platform/dos_kernel/dos_errors.h"
#include "platform/dos_kernel/guest_memory.h"

namespace platform::dos_kernel {

namespace {
constexpr std::uint8_t kMiddle = 'M';
constexpr std::uint8_t kLast = 'Z';
// A chain longer than this many blocks loops: it is broken.
constexpr int kMostBlocks = 0xA000;
}  // namespace

MemoryBlocks::Header MemoryBlocks::read(std::uint16_t header) const {
    return {cpu_.readByte(header, 0), peekWord(cpu_, header, 1), peekWord(cpu_, header, 3)};
}

void MemoryBlocks::write(std::uint16_t header, const Header& value) {
    cpu_.writeByte(header, 0, value.kind);
    pokeWord(cpu_, header, 1, value.owner);
    pokeWord(cpu_, header, 3, value.size);
}

void MemoryBlocks::reset(std::uint16_t first, std::uint16_t end) {
    first_ = first;
    // The header takes one paragraph of the range itself: from 1000h to A000h the block's size is
    // 8FFFh.
    write(first, {kLast, 0, static_cast<std::uint16_t>(end - first - 1)});
    pokeBytes(cpu_, first, 8, std::string(8, '\0'));
}

bool MemoryBlocks::mergeFree() {
    std::uint16_t at = first_;
    for (int i = 0; i < kMostBlocks; ++i) {
        Header block = read(at);
        if (block.kind != kMiddle && block.kind != kLast) return false;
        if (block.kind == kLast) return true;
        const std::uint16_t following = next(at, block);
        const Header after = read(following);
        if (after.kind != kMiddle && after.kind != kLast) return false;
        // The swallowed header becomes data, hence the extra 1: free blocks of 4 and 5 paragraphs
        // make one of 10. Taking the second block's kind keeps a last block last. `at` stays put,
        // so a longer run of free blocks collapses into the same one.
        if (block.owner == 0 && after.owner == 0) {
            block.kind = after.kind;
            block.size = static_cast<std::uint16_t>(block.size + 1 + after.size);
            write(at, block);
            continue;
        }
        at = following;
    }
    return false;
}

std::uint16_t MemoryBlocks::headerOf(std::uint16_t segment) const {
    std::uint16_t at = first_;
    for (int i = 0; i < kMostBlocks; ++i) {
        const Header block = read(at);
        if (block.kind != kMiddle && block.kind != kLast) return 0;
        // The sum is an int and does not wrap, so segment 0 matches no header, not even one at
        // FFFFh.
        if (at + 1 == segment) return at;
        if (block.kind == kLast) return 0;
        at = next(at, block);
    }
    return 0;
}

// Writes only the header of the free remainder; `value` is changed in the caller's copy, and the
// caller must write it back. With the header at 1000h, size 20h and 8 paragraphs wanted, the
// remainder's header goes to 1009h with size 17h. It inherits the old kind, so it ends the chain
// if the whole block did. One spare paragraph gives a remainder of size 0, a header alone.
void MemoryBlocks::split(std::uint16_t header, Header& value, std::uint16_t paragraphs) {
    if (value.size <= paragraphs) return;
    const std::uint16_t rest = static_cast<std::uint16_t>(header + 1 + paragraphs);
    write(rest, {value.kind, 0, static_cast<std::uint16_t>(value.size - paragraphs - 1)});
    value.kind = kMiddle;
    value.size = paragraphs;
}

MemoryBlocks::Outcome MemoryBlocks::allocate(std::uint16_t paragraphs, std::uint16_t owner) {
    if (!mergeFree()) return {error::kBlocksDestroyed, 0, 0};
    std::uint16_t largest = 0;
    for (std::uint16_t at = first_;;) {
        Header block = read(at);
        if (block.owner == 0) {
            if (block.size >= paragraphs) {
                split(at, block, paragraphs);
                block.owner = owner;
                write(at, block);
                return {0, static_cast<std::uint16_t>(at + 1), 0};
            }
            largest = std::max(largest, block.size);
        }
        if (block.kind == kLast) break;
        at = next(at, block);
    }
    return {error::kInsufficientMemory, 0, largest};
}

// Only marks the block free; joining it to its neighbours waits for the next call that merges.
std::uint16_t MemoryBlocks::release(std::uint16_t segment) {
    const std::uint16_t header = headerOf(segment);
    if (header == 0) return error::kInvalidBlock;
    Header block = read(header);
    block.owner = 0;
    write(header, block);
    return 0;
}

// Grows only in place, so the segment never changes. When there is too little room the block keeps
// its size, and `largest` tells how far it could grow.
MemoryBlocks::Outcome MemoryBlocks::resize(std::uint16_t segment, std::uint16_t paragraphs) {
    if (!mergeFree()) return {error::kBlocksDestroyed, 0, 0};
    const std::uint16_t header = headerOf(segment);
    if (header == 0) return {error::kInvalidBlock, 0, 0};
    Header block = read(header);
    std::uint32_t room = block.size;
    if (block.kind == kMiddle) {
        const Header after = read(next(header, block));
        // After the merge one free block at most follows. Its header is gained as well: a block of
        // 10h before a free one of 0Fh has room for 20h.
        if (after.owner == 0) room += 1u + after.size;
    }
    if (paragraphs > room) return {error::kInsufficientMemory, 0, static_cast<std::uint16_t>(room)};
    if (room > block.size) {
        // Take the free block that follows whole, then give back what is not wanted.
        const Header after = read(next(header, block));
        block.kind = after.kind;
        block.size = static_cast<std::uint16_t>(room);
    }
    split(header, block, paragraphs);
    write(header, block);
    mergeFree();
    return {0, segment, 0};
}

void MemoryBlocks::releaseOwnedBy(std::uint16_t owner) {
    std::uint16_t at = first_;
    for (int i = 0; i < kMostBlocks; ++i) {
        Header block = read(at);
        // A broken chain ends the walk here; blocks already freed stay free and the merge is
        // skipped.
        if (block.kind != kMiddle && block.kind != kLast) return;
        if (block.owner == owner) {
            block.owner = 0;
            write(at, block);
        }
        if (block.kind == kLast) break;
        at = next(at, block);
    }
    mergeFree();
}

MemoryBlocks::Outcome MemoryBlocks::largestFree() {
    if (!mergeFree()) return {error::kBlocksDestroyed, 0, 0};
    std::uint16_t largest = 0;
    for (std::uint16_t at = first_;;) {
        const Header block = read(at);
        if (block.owner == 0) largest = std::max(largest, block.size);
        if (block.kind == kLast) break;
        at = next(at, block);
    }
    return {0, 0, largest};
}

// Does not search the chain: `segment` must be the first data paragraph of a real block, since the
// header is taken to lie just before it. The name is cut or zero-padded to 8 bytes, so leaving it
// out clears the old one.
void MemoryBlocks::setOwner(std::uint16_t segment, std::uint16_t owner, std::string_view name) {
    const std::uint16_t header = static_cast<std::uint16_t>(segment - 1);
    Header block = read(header);
    block.owner = owner;
    write(header, block);
    std::string field(name.substr(0, 8));
    field.resize(8, '\0');
    pokeBytes(cpu_, header, 8, field);
}

std::uint16_t MemoryBlocks::sizeOf(std::uint16_t segment) const {
    return read(static_cast<std::uint16_t>(segment - 1)).size;
}

}  // namespace platform::dos_kernel
