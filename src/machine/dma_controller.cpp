#include "machine/dma_controller.h"

namespace machine {

namespace {

constexpr std::uint16_t kFirstChipPort = 0x00;
constexpr std::uint16_t kSecondChipPort = 0xC0;
constexpr std::uint16_t kPagePorts = 0x80;

// Registers 0-7 are the address and count of each channel; these follow.
enum Register : int {
    StatusOrCommand = 8,
    Request = 9,
    SingleMask = 10,
    Mode = 11,
    ClearFlipFlop = 12,
    MasterClear = 13,
    ClearMasks = 14,
    WriteMasks = 15,
};

// Mode register fields.
constexpr std::uint8_t kTransferTypeMask = 0x0C;
constexpr std::uint8_t kReadFromMemory = 0x08;
constexpr std::uint8_t kAutoInitialise = 0x10;
constexpr std::uint8_t kDecrement = 0x20;
constexpr std::uint8_t kModeSelectMask = 0xC0;
constexpr std::uint8_t kCascadeMode = 0xC0;
// Command register: bit 2 disables the whole controller.
constexpr std::uint8_t kControllerDisabled = 0x04;

// Page register of each channel, as an offset from port 0x80.
constexpr std::array<int, 8> kPageOfChannel = {0x7, 0x3, 0x1, 0x2, 0xF, 0xB, 0x9, 0xA};

// The second controller's registers sit on its even ports.
int secondChipRegister(std::uint16_t port) { return (port - kSecondChipPort) >> 1; }

}  // namespace

DmaController::DmaController(IoBus& io, ConventionalMemory& memory) : memory_(memory) {
    firstChipPorts_ =
        io.claim(kFirstChipPort, 16, [this](std::uint16_t port) { return readRegister(chips_[0], port); },
                 [this](std::uint16_t port, std::uint8_t value) { writeRegister(chips_[0], port, value); });
    secondChipPorts_ =
        io.claim(kSecondChipPort, 32, [this](std::uint16_t port) { return readRegister(chips_[1], secondChipRegister(port)); },
                 [this](std::uint16_t port, std::uint8_t value) { writeRegister(chips_[1], secondChipRegister(port), value); });
    pagePorts_ = io.claim(kPagePorts, 16, [this](std::uint16_t port) { return pages_[port - kPagePorts]; },
                          [this](std::uint16_t port, std::uint8_t value) { pages_[port - kPagePorts] = value; });
}

std::uint8_t DmaController::readRegister(Chip& chip, int reg) {
    if (reg < 8) {
        const Channel& channel = chip.channels[reg >> 1];
        const std::uint16_t value = (reg & 1) ? channel.currentCount : channel.currentAddress;
        const bool high = chip.flipFlopHigh;
        chip.flipFlopHigh = !chip.flipFlopHigh;
        return static_cast<std::uint8_t>(high ? value >> 8 : value);
    }
    if (reg == StatusOrCommand) {
        // Bits 0-3 report the terminal counts and clear when read; bits 4-7
        // would show pending requests, which are served at once here.
        const std::uint8_t status = chip.status;
        chip.status = 0;
        return status;
    }
    return 0xFF;
}

void DmaController::writeRegister(Chip& chip, int reg, std::uint8_t value) {
    if (reg < 8) {
        Channel& channel = chip.channels[reg >> 1];
        std::uint16_t& base = (reg & 1) ? channel.baseCount : channel.baseAddress;
        std::uint16_t& current = (reg & 1) ? channel.currentCount : channel.currentAddress;
        // Low byte first, then high byte; both the base and the current register take it.
        base = chip.flipFlopHigh ? static_cast<std::uint16_t>((base & 0x00FF) | value << 8)
                                 : static_cast<std::uint16_t>((base & 0xFF00) | value);
        current = base;
        chip.flipFlopHigh = !chip.flipFlopHigh;
        return;
    }
    const int k = value & 3;
    switch (reg) {
        case StatusOrCommand:
            chip.command = value;
            break;
        case Request:
            // Software requests (memory-to-memory) are not used on the PC.
            chip.request = value;
            break;
        case SingleMask:
            chip.channels[k].masked = value & 0x04;
            break;
        case Mode:
            chip.channels[k].mode = value;
            break;
        case ClearFlipFlop:
            chip.flipFlopHigh = false;
            break;
        case MasterClear:
            // As after a hardware reset: everything masked, flip-flop low, status clear.
            for (Channel& channel : chip.channels) channel.masked = true;
            chip.flipFlopHigh = false;
            chip.status = 0;
            chip.command = 0;
            chip.request = 0;
            break;
        case ClearMasks:
            for (Channel& channel : chip.channels) channel.masked = false;
            break;
        case WriteMasks:
            for (int i = 0; i < 4; ++i) chip.channels[i].masked = value & (1 << i);
            break;
        default:
            break;
    }
}

std::uint32_t DmaController::physicalAddress(int channel) const {
    const std::uint32_t page = pages_[kPageOfChannel[channel]];
    const std::uint16_t address = chips_[channel / 4].channels[channel % 4].currentAddress;
    if (channel < 4) return page << 16 | address;
    // Words: the address register gives bits 1-16, the page bits 17-23.
    return (page & 0xFE) << 16 | std::uint32_t{address} << 1;
}

bool DmaController::isTransferRegister(std::uint16_t port) {
    // Registers 0-7 of each controller; the second one's on even ports.
    if (port < kFirstChipPort + 8) return true;
    return port >= kSecondChipPort && port < kSecondChipPort + 16 && (port & 1) == 0;
}

std::size_t DmaController::readMemory(int channel, std::span<std::uint8_t> bytes) {
    if (channel < 0 || channel >= kChannels) return 0;
    Chip& chip = chips_[channel / 4];
    const int k = channel % 4;
    Channel& state = chip.channels[k];
    if (state.masked || (chip.command & kControllerDisabled) ||
        (state.mode & kTransferTypeMask) != kReadFromMemory || (state.mode & kModeSelectMask) == kCascadeMode)
        return 0;

    const std::size_t unitBytes = channel < 4 ? 1 : 2;
    std::size_t moved = 0;
    while (moved + unitBytes <= bytes.size()) {
        const std::uint32_t address = physicalAddress(channel);
        for (std::size_t i = 0; i < unitBytes; ++i) bytes[moved + i] = memory_.read(address + static_cast<std::uint32_t>(i));
        moved += unitBytes;
        // The address register wraps inside its 16 bits; the page stays.
        state.currentAddress = static_cast<std::uint16_t>(state.currentAddress + ((state.mode & kDecrement) ? -1 : 1));
        if (state.currentCount-- == 0) {
            chip.status |= static_cast<std::uint8_t>(1u << k);
            ++terminalCounts_;
            if (state.mode & kAutoInitialise) {
                state.currentAddress = state.baseAddress;
                state.currentCount = state.baseCount;
            } else {
                // Without auto-initialisation the channel masks itself at the end.
                state.masked = true;
                break;
            }
        }
    }
    return moved;
}

}  // namespace machine
