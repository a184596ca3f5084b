#pragma once
// Conventional memory, the first megabyte, which the DMA controllers reach:
// buffers for DMA transfers and copies into them.
#include <cstdint>
#include <string>

#include "platform/failure.h"

// A place in conventional memory; its physical address is segment x 16 + offset.
struct MemoryAddress {
    std::uint16_t segment = 0;
    std::uint16_t offset = 0;
};

// A fresh buffer of `byteCount` bytes (1 or more) that does not cross a
// 64 KiB physical page, so one DMA transfer covers it. "Out of memory" when
// no such room is left; "Illegal function call" for a count below 1.
MemoryAddress AllocateDmaBuffer(std::int16_t byteCount, Where where = Where::current());
// Gives the buffer back; the next buffer may take its place.
void FreeDmaBuffer(MemoryAddress buffer, Where where = Where::current());
// Copies the bytes of the text into memory from `to` on.
void CopyToMemory(MemoryAddress to, const std::string& bytes, Where where = Where::current());
