#pragma once
// The PC's DMA: two 8237 controllers and the page registers. The first
// controller (ports 0x00-0x0F) serves channels 0-3 and moves bytes; the
// second (ports 0xC0-0xDF, registers on even ports) serves channels 4-7 and
// moves 16-bit words: its address register counts words and its count is in
// words. A channel transfers count + 1 units, then reports the terminal count
// in its controller's status register; reading the status clears those bits.
#include <array>
#include <cstdint>
#include <span>

#include "machine/conventional_memory.h"
#include "machine/io_bus.h"

namespace machine {

class DmaController {
public:
    static constexpr int kChannels = 8;

    DmaController(IoBus& io, ConventionalMemory& memory);
    DmaController(const DmaController&) = delete;
    DmaController& operator=(const DmaController&) = delete;

    // A device on `channel` (0-7) takes data from memory, one unit per
    // request, until `bytes` is full (whole words on channels 4-7) or the
    // channel reaches its terminal count. Returns the bytes moved: none on a
    // masked channel, one not programmed for memory-to-device, a cascade
    // channel or a disabled controller.
    std::size_t readMemory(int channel, std::span<std::uint8_t> bytes);
    // Counts the terminal counts reached on all channels.
    std::uint64_t terminalCountsReached() const { return terminalCounts_; }
    // The port reads a channel's current address or count, which every
    // transfer moves.
    static bool isTransferRegister(std::uint16_t port);

private:
    struct Channel {
        std::uint16_t baseAddress = 0;
        std::uint16_t currentAddress = 0;
        std::uint16_t baseCount = 0;
        std::uint16_t currentCount = 0;
        std::uint8_t mode = 0;
        bool masked = true;
    };
    struct Chip {
        std::array<Channel, 4> channels{};
        bool flipFlopHigh = false;  // the next address or count byte is the high one
        std::uint8_t status = 0;    // bits 0-3: terminal count reached
        std::uint8_t command = 0;
        std::uint8_t request = 0;
    };

    std::uint8_t readRegister(Chip& chip, int reg);
    void writeRegister(Chip& chip, int reg, std::uint8_t value);
    // The physical address of the channel's current unit.
    std::uint32_t physicalAddress(int channel) const;

    ConventionalMemory& memory_;
    std::array<Chip, 2> chips_{};
    std::array<std::uint8_t, 16> pages_{};  // ports 0x80-0x8F
    std::uint64_t terminalCounts_ = 0;
    // Last, so the ports are given back before the state they reach goes.
    PortClaim firstChipPorts_;
    PortClaim secondChipPorts_;
    PortClaim pagePorts_;
};

}  // namespace machine
