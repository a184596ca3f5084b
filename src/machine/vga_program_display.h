#pragma once
// The display adapter as a DOS program drives it, for the length of one
// program's run: it claims ports 3C0h-3CFh, 3D4h/3D5h and 3DAh, is the
// memory window at A0000h-BFFFFh, and draws what the program writes onto
// the machine's picture (Vga): mode 12h from the four planes, mode 13h
// doubled and centred, the text modes' cells with blinking and the cursor.
// Made, it keeps the shell's picture and shows a blank 80 x 25 text screen;
// destroyed, it gives the ports back and puts the shell's picture back.
#include <array>
#include <cstdint>
#include <functional>

#include "machine/io_bus.h"
#include "machine/machine_time.h"
#include "machine/memory_window.h"
#include "machine/poll_count.h"
#include "machine/scheduler.h"
#include "machine/vga.h"
#include "machine/vga_planes.h"
#include "machine/vga_registers.h"

namespace machine {

class ProgramDisplay : public MemoryWindow {
public:
    using Clock = std::function<Nanoseconds()>;

    ProgramDisplay(Vga& vga, IoBus& io, Scheduler& scheduler, Clock clock);
    ~ProgramDisplay() override;
    ProgramDisplay(const ProgramDisplay&) = delete;
    ProgramDisplay& operator=(const ProgramDisplay&) = delete;

    // Modes 01h, 03h, 12h and 13h: the registers, palette and DAC as the
    // mode has them, and (unless `keepMemory`) the memory cleared. Another
    // mode changes nothing and answers false.
    bool setMode(std::uint8_t mode, bool keepMemory = false);
    std::uint8_t mode() const { return mode_; }

    // The window.
    std::uint8_t read(std::uint32_t address) override;
    void write(std::uint32_t address, std::uint8_t value) override;

    // The ports, as the program reaches them (the video BIOS too).
    std::uint8_t readPort(std::uint16_t port);
    void writePort(std::uint16_t port, std::uint8_t value);
    const VgaRegisters& registers() const { return registers_; }

    // The graphics modes' pixels as the video BIOS reaches them, past the
    // registers: 640 x 480 in 16 colours (mode 12h) or 320 x 200 in 256
    // (mode 13h). `exclusiveOr` combines the colour with the pixel's.
    // Outside the picture or in a text mode nothing happens, and 0 is read.
    void plot(int x, int y, std::uint8_t colour, bool exclusiveOr = false);
    std::uint8_t pixelAt(int x, int y) const;

    // The text memory at B8000h, 32 KiB, character and attribute in turn.
    static constexpr std::uint32_t kTextBytes = 0x8000;
    std::uint8_t textByte(std::uint32_t offset) const { return text_[offset % kTextBytes]; }

    // When the retrace bit of 3DAh next changes after the clock's now: what a
    // program polling it waits for.
    Nanoseconds nextStatusChange() const;
    // Where the program's reads of 3DAh count as polls: a read whose
    // retrace bit is as the last read's found nothing new until
    // nextStatusChange(). Null: they count nowhere.
    void countPolls(PollCount* polls) { polls_ = polls; }

private:
    Vga& vga_;
    Scheduler& scheduler_;
    Clock clock_;
    Vga::Saved shell_;
    PortClaim attributeToGraphics_;
    PortClaim crtc_;
    PortClaim status_;
    Scheduler::EventId blinkEvent_ = 0;
    std::uint64_t blinkPhase_ = 0;
    PollCount* polls_ = nullptr;
    // The retrace bit as the program last read it; FFh before its first read.
    std::uint8_t lastRetrace_ = 0xFF;

    std::uint8_t mode_ = 0x03;
    VgaRegisters registers_;
    VgaPlanes planes_;
    std::array<std::uint8_t, kTextBytes> text_{};
    std::array<Rgb, 256> palette_{};

    void loadModeRegisters(std::uint8_t mode);
    void clearMemory();
    void drawAll();
    void drawPlanarByte(std::uint16_t offset);
    void drawChainedByte(std::uint16_t address, std::uint8_t value);
    void drawCell(std::uint32_t offset);
    void refreshPalette();
    void refreshLook();
    void scheduleBlink(Nanoseconds at);
    int textColumns() const { return mode_ == 0x01 ? 40 : 80; }

    // 3DAh as the program reads it through the port, counted as a poll.
    std::uint8_t pollStatus();
    std::uint8_t readAttributeOrDac(std::uint16_t port);
    void writeAttribute(std::uint8_t value);
    void writeDac(std::uint16_t port, std::uint8_t value);
    std::uint8_t readDacData();
    void afterRegisterWrite(std::uint16_t port, std::uint8_t index);
};

}  // namespace machine
