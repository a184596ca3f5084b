#pragma once
// The BIOS's answers about the machine: INT 11h (the equipment: a VGA in
// colour, a mouse, no coprocessor, no floppy, serial or printer ports) and
// INT 12h (640 KiB) from the BIOS data area, INT 15h as an AT without its
// extensions, and INT 13h, 14h and 17h as disks, serial ports and printers
// that are not there.
#include <cstdint>

#include "machine/cpu/processor.h"

namespace machine::bios {

class SystemBios {
public:
    static constexpr std::uint16_t kEquipment = 0x0004;  // bit 2 a pointing device; video bits 00: VGA
    static constexpr std::uint16_t kMemoryKilobytes = 640;

    explicit SystemBios(cpu::Processor& processor);
    ~SystemBios();
    SystemBios(const SystemBios&) = delete;
    SystemBios& operator=(const SystemBios&) = delete;

private:
    static void systemServices(cpu::Processor& p);

    cpu::Processor& processor_;
};

}  // namespace machine::bios
