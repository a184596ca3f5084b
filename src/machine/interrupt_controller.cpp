#include "machine/interrupt_controller.h"

namespace machine {

namespace {
// Command-port bits that tell the command words apart.
constexpr std::uint8_t kIcw1 = 0x10;
constexpr std::uint8_t kOcw3 = 0x08;
constexpr std::uint8_t kIcw1NeedsIcw4 = 0x01;
constexpr std::uint8_t kIcw1Single = 0x02;
// OCW2 commands, bits 7-5.
constexpr std::uint8_t kOcw2CommandMask = 0xE0;
constexpr std::uint8_t kNonSpecificEoi = 0x20;
constexpr std::uint8_t kSpecificEoi = 0x60;
// OCW3: bit 1 set selects the register that the command port reads, bit 0 which.
constexpr std::uint8_t kOcw3ReadRegister = 0x02;
constexpr std::uint8_t kOcw3ReadInService = 0x01;
}  // namespace

InterruptController::InterruptController(IoBus& io) {
    ports_ = io.claim(kCommandPort, 2, [this](std::uint16_t port) { return readPort(port); },
                      [this](std::uint16_t port, std::uint8_t value) {
                          if (port == kCommandPort) writeCommand(value);
                          else writeData(value);
                      });
}

void InterruptController::raise(int line) {
    ++changes_;
    requests_ |= static_cast<std::uint8_t>(1u << (line & 7));
}

void InterruptController::lower(int line) {
    ++changes_;
    requests_ &= static_cast<std::uint8_t>(~(1u << (line & 7)));
}

int InterruptController::acknowledge() {
    const std::uint8_t pending = requests_ & static_cast<std::uint8_t>(~mask_);
    for (int line = 0; line < 8; ++line) {
        const auto bit = static_cast<std::uint8_t>(1u << line);
        // A line in service blocks itself and every line of lower priority.
        if (inService_ & bit) return -1;
        if (pending & bit) {
            ++changes_;
            requests_ &= static_cast<std::uint8_t>(~bit);
            inService_ |= bit;
            return line;
        }
    }
    return -1;
}

std::uint8_t InterruptController::readPort(std::uint16_t port) const {
    if (port == kDataPort) return mask_;
    return readInService_ ? inService_ : requests_;
}

void InterruptController::writeCommand(std::uint8_t value) {
    ++changes_;
    if (value & kIcw1) {
        // Initialisation clears the mask and the in-service register.
        mask_ = 0;
        inService_ = 0;
        readInService_ = false;
        expectIcw4_ = value & kIcw1NeedsIcw4;
        initWordsLeft_ = (value & kIcw1Single) ? 1 : 2;
        if (expectIcw4_) ++initWordsLeft_;
        return;
    }
    if (value & kOcw3) {
        if (value & kOcw3ReadRegister) readInService_ = value & kOcw3ReadInService;
        return;
    }
    switch (value & kOcw2CommandMask) {
        case kNonSpecificEoi:
            // Ends the interrupt of highest priority in service.
            for (int line = 0; line < 8; ++line) {
                const auto bit = static_cast<std::uint8_t>(1u << line);
                if (inService_ & bit) {
                    inService_ &= static_cast<std::uint8_t>(~bit);
                    break;
                }
            }
            break;
        case kSpecificEoi:
            inService_ &= static_cast<std::uint8_t>(~(1u << (value & 7)));
            break;
        default:
            // Priority rotation is not used on the PC.
            break;
    }
}

void InterruptController::writeData(std::uint8_t value) {
    ++changes_;
    if (initWordsLeft_ > 0) {
        // ICW2 (vector base), ICW3 (cascade), ICW4 (mode): taken and not needed.
        --initWordsLeft_;
        return;
    }
    mask_ = value;
}

}  // namespace machine
