// The display adapter's ports as a program reaches them.
#include "machine/vga_program_display.h"
#include "machine/vga_timing.h"

namespace machine {

namespace {

// The index comes from the program and may lie past the registers kept here. Such reads give 0xFF,
// and setIndexed drops such writes.
template <std::size_t N>
std::uint8_t indexed(const std::array<std::uint8_t, N>& registers, std::uint8_t index) {
    return index < N ? registers[index] : 0xFF;
}

template <std::size_t N>
void setIndexed(std::array<std::uint8_t, N>& registers, std::uint8_t index, std::uint8_t value) {
    if (index < N) registers[index] = value;
}

}  // namespace

std::uint8_t ProgramDisplay::readPort(std::uint16_t port) {
    VgaRegisters& r = registers_;
    switch (port) {
        case 0x3C4:
            return r.sequencerIndex;
        case 0x3C5:
            return indexed(r.sequencer, r.sequencerIndex);
        case 0x3CC:
            return r.miscOutput;
        case 0x3CE:
            return r.graphicsIndex;
        case 0x3CF:
            return indexed(r.graphics, r.graphicsIndex);
        case 0x3D4:
            return r.crtcIndex;
        case 0x3D5:
            return indexed(r.crtc, r.crtcIndex);
        case 0x3DA:
            // Reading this port has a side effect: the next write to 3C0h is an index again.
            // Programs rely on it to bring that port to a known state.
            r.attributeTakesData = false;
            return vga_timing::inputStatus(clock_());
        case 0x3C2:
        case 0x3CA:
            return 0x00;
        default:
            return readAttributeOrDac(port);
    }
}

std::uint8_t ProgramDisplay::readAttributeOrDac(std::uint16_t port) {
    VgaRegisters& r = registers_;
    switch (port) {
        case 0x3C0:
            return r.attributeIndex;
        case 0x3C1:
            // The stored index has six bits, but just the low five choose a register.
            return indexed(r.attribute, r.attributeIndex & 0x1F);
        case 0x3C6:
            return r.pixelMask;
        case 0x3C7:
            // Tells which index was set last: 3 after a write to 3C7h, 0 after one to 3C8h.
            return r.dacReading ? 0x03 : 0x00;
        case 0x3C8:
            return r.dacWriteIndex;
        case 0x3C9:
            return readDacData();
        default:
            return 0xFF;
    }
}

void ProgramDisplay::writePort(std::uint16_t port, std::uint8_t value) {
    VgaRegisters& r = registers_;
    switch (port) {
        case 0x3C0:
            writeAttribute(value);
            return;
        case 0x3C2:
            r.miscOutput = value;
            return;
        case 0x3C4:
            // Kept whole, even if no such register exists. The range is checked when the data port
            // is used.
            r.sequencerIndex = value;
            return;
        case 0x3C5:
            setIndexed(r.sequencer, r.sequencerIndex, value);
            return;
        case 0x3CE:
            r.graphicsIndex = value;
            return;
        case 0x3CF:
            setIndexed(r.graphics, r.graphicsIndex, value);
            return;
        case 0x3D4:
            r.crtcIndex = value;
            return;
        case 0x3D5:
            setIndexed(r.crtc, r.crtcIndex, value);
            // Unlike the sequencer and graphics writes above, a write here can move the picture or
            // the cursor at once, so it has a follow-up step.
            afterRegisterWrite(port, r.crtcIndex);
            return;
        case 0x3C6:
        case 0x3C7:
        case 0x3C8:
        case 0x3C9:
            writeDac(port, value);
            return;
        default:
            return;
    }
}

void ProgramDisplay::writeAttribute(std::uint8_t value) {
    VgaRegisters& r = registers_;
    // One port takes index and data in turn. Writing 0x10 and then 0x41 selects register 0x10 and
    // stores 0x41 in it, after which the next byte is an index again.
    if (!r.attributeTakesData) {
        r.attributeIndex = value & 0x3F;
        r.attributeTakesData = true;
        return;
    }
    r.attributeTakesData = false;
    setIndexed(r.attribute, r.attributeIndex & 0x1F, value);
    afterRegisterWrite(0x3C0, r.attributeIndex & 0x1F);
}

void ProgramDisplay::writeDac(std::uint16_t port, std::uint8_t value) {
    VgaRegisters& r = registers_;
    switch (port) {
        case 0x3C6:
            r.pixelMask = value;
            refreshPalette();
            return;
        // Reading and writing have separate indexes and component counters, so starting a read
        // does not disturb a colour that is partly written.
        case 0x3C7:
            r.dacReadIndex = value;
            r.dacReadComponent = 0;
            r.dacReading = true;
            return;
        case 0x3C8:
            r.dacWriteIndex = value;
            r.dacWriteComponent = 0;
            r.dacReading = false;
            return;
        default:
            break;
    }
    // Components go in as red, green, blue with six bits each. Colour 2's green, for example, is
    // byte 2 * 3 + 1 = 7.
    r.dac[static_cast<std::size_t>(r.dacWriteIndex) * 3 + static_cast<std::size_t>(r.dacWriteComponent)] = value & 0x3F;
    // The palette is refreshed after the third component, not after each, which spares two
    // refreshes a colour and does not show a half-written one from here. The index then moves on,
    // so a program can send a run of colours after setting it once.
    if (++r.dacWriteComponent < 3) return;
    r.dacWriteComponent = 0;
    ++r.dacWriteIndex;
    refreshPalette();
}

std::uint8_t ProgramDisplay::readDacData() {
    VgaRegisters& r = registers_;
    // Fetched before the counters move. After blue they step to the next colour's red, so
    // successive reads walk through the table.
    const std::uint8_t value =
        r.dac[static_cast<std::size_t>(r.dacReadIndex) * 3 + static_cast<std::size_t>(r.dacReadComponent)];
    if (++r.dacReadComponent == 3) {
        r.dacReadComponent = 0;
        ++r.dacReadIndex;
    }
    return value;
}

// What a register changes beyond itself: the palette, the text's look, or
// where the picture starts in memory.
void ProgramDisplay::afterRegisterWrite(std::uint16_t port, std::uint8_t index) {
    if (port == 0x3C0) {
        // Registers 0-15 map the 16 colours, and the mode control and colour select registers also
        // bear on which DAC entries they reach. Mode control affects the text's look as well,
        // hence the second check.
        if (index < 16 || index == attribute::kModeControl || index == attribute::kColourSelect) refreshPalette();
        if (index == attribute::kModeControl) refreshLook();
        return;
    }
    // A new start address changes which memory every pixel comes from, so the whole picture is
    // redrawn. This happens for each half of the address as it is written.
    if (index == crtc::kStartHigh || index == crtc::kStartLow) drawAll();
    // In the standard register numbering this range also takes in the two start address registers,
    // which lie between the cursor's shape and its position. A write to one of those therefore
    // refreshes the look too.
    if (index >= crtc::kCursorStart && index <= crtc::kCursorLow) refreshLook();
}

}  // namespace machine
