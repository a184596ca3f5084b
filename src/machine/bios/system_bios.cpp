#include "machine/bios/system_bios.h"

#include "machine/bios/bios_data_area.h"
#include "machine/bios/program_calls.h"
#include "machine/bios/service_stubs.h"

namespace machine::bios {

namespace {
using cpu::Processor;

constexpr std::uint8_t kEquipmentVector = 0x11;
constexpr std::uint8_t kMemoryVector = 0x12;
constexpr std::uint8_t kDiskVector = 0x13;
constexpr std::uint8_t kSerialVector = 0x14;
constexpr std::uint8_t kSystemVector = 0x15;
constexpr std::uint8_t kPrinterVector = 0x17;

// INT 15h AH=86h: "function not supported", with carry.
constexpr std::uint8_t kUnsupported = 0x86;
// INT 13h AH=01h: bad command; INT 14h AH bit 7: timed out; INT 17h AH:
// timed out and an I/O error.
constexpr std::uint8_t kDiskBadCommand = 0x01;
constexpr std::uint8_t kSerialTimeout = 0x80;
constexpr std::uint8_t kPrinterAbsent = 0x09;

std::uint8_t function(const Processor& p) { return static_cast<std::uint8_t>(p.reg(cpu::AX) >> 8); }

void setAh(Processor& p, std::uint8_t ah) {
    p.setReg(cpu::AX, static_cast<std::uint16_t>((p.reg(cpu::AX) & 0x00FF) | (ah << 8)));
}
}  // namespace

SystemBios::SystemBios(Processor& processor) : processor_(processor) {
    const auto put16 = [&](std::uint16_t at, std::uint16_t value) {
        processor.writeByte(kDataSegment, at, static_cast<std::uint8_t>(value));
        processor.writeByte(kDataSegment, static_cast<std::uint16_t>(at + 1), static_cast<std::uint8_t>(value >> 8));
    };
    put16(bda::kEquipment, kEquipment);
    put16(bda::kMemoryKilobytes, kMemoryKilobytes);
    const auto serve = [&](std::uint8_t vector, Processor::Service service) {
        processor.setService(vector, std::move(service), kStubSegment, stubOffset(vector));
    };
    serve(kEquipmentVector, [](Processor& p) { p.setReg(cpu::AX, readWord(p, kDataSegment, bda::kEquipment)); });
    serve(kMemoryVector, [](Processor& p) { p.setReg(cpu::AX, readWord(p, kDataSegment, bda::kMemoryKilobytes)); });
    serve(kSystemVector, systemServices);
    serve(kDiskVector, [](Processor& p) {
        setAh(p, kDiskBadCommand);
        setFlag(p, cpu::flag::CF, true);
    });
    serve(kSerialVector, [](Processor& p) { p.setReg(cpu::AX, static_cast<std::uint16_t>(kSerialTimeout << 8)); });
    serve(kPrinterVector, [](Processor& p) { setAh(p, kPrinterAbsent); });
}

SystemBios::~SystemBios() {
    dropServices(processor_,
                 {kEquipmentVector, kMemoryVector, kDiskVector, kSerialVector, kSystemVector, kPrinterVector});
}

void SystemBios::systemServices(Processor& p) {
    switch (function(p)) {
        case 0x88:
            // No memory above 1 MiB to offer.
            p.setReg(cpu::AX, 0);
            return setFlag(p, cpu::flag::CF, false);
        case 0x4F:
            // The keyboard intercept: the key goes on as it is.
            return setFlag(p, cpu::flag::CF, true);
        case 0x90:
        case 0x91:
            // Device busy and done: nobody waits on them.
            setAh(p, 0);
            return setFlag(p, cpu::flag::CF, false);
        default:
            // C0h (the configuration table), 24h (the A20 gate), 86h/83h (waits),
            // 87h/89h (extended memory, protected mode), C2h (a PS/2 mouse).
            setAh(p, kUnsupported);
            return setFlag(p, cpu::flag::CF, true);
    }
}

}  // namespace machine::bios
