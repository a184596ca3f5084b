#pragma once
// The primary 8259 interrupt controller at ports 0x20 and 0x21: request,
// in-service and mask registers, the initialisation words and the
// end-of-interrupt command. No processor takes interrupts on this machine;
// devices raise and lower their lines and the registers show it.
#include <cstdint>

#include "machine/io_bus.h"

namespace machine {

class InterruptController {
public:
    static constexpr std::uint16_t kCommandPort = 0x20;
    static constexpr std::uint16_t kDataPort = 0x21;

    explicit InterruptController(IoBus& io);
    InterruptController(const InterruptController&) = delete;
    InterruptController& operator=(const InterruptController&) = delete;

    // Lines 0-7, as a device drives them.
    void raise(int line);
    void lower(int line);
    // What a processor does when it takes the interrupt: the request of
    // highest priority that is not masked goes in service. Returns its line,
    // or -1 when none is pending.
    int acknowledge();

    std::uint8_t requests() const { return requests_; }
    std::uint8_t inService() const { return inService_; }
    std::uint8_t mask() const { return mask_; }
    // Goes up whenever a line, the mask or the in-service register may have
    // changed: a processor that saw the same count last time it looked has
    // no new interrupt to look for.
    std::uint32_t changes() const { return changes_; }

private:
    std::uint8_t readPort(std::uint16_t port) const;
    void writeCommand(std::uint8_t value);
    void writeData(std::uint8_t value);

    std::uint8_t requests_ = 0;
    std::uint8_t inService_ = 0;
    // As the BIOS leaves it: timer, keyboard, cascade and floppy unmasked;
    // the serial ports, IRQ 5 (the sound card's) and the printer masked.
    std::uint8_t mask_ = 0xB8;
    bool readInService_ = false;
    // Initialisation words still expected on the data port after ICW1.
    int initWordsLeft_ = 0;
    bool expectIcw4_ = false;
    std::uint32_t changes_ = 0;
    // Last, so the ports are given back before the state they reach goes.
    PortClaim ports_;
};

}  // namespace machine
