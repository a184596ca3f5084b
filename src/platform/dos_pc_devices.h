#pragma once
// The devices, BIOS services and DOS of one program's PC, made together
// for its run and gone, in the reverse order, when it ends: the timer chip,
// the keyboard controller, the program's display with its video BIOS, the
// keyboard, timer, system and mouse BIOS, and the DOS kernel, whose console
// is the video BIOS's teletype and the keyboard BIOS. Internal to platform/.
#include <cstdint>
#include <functional>
#include <string>

#include "machine/bios/keyboard_bios.h"
#include "machine/bios/mouse_bios.h"
#include "machine/bios/system_bios.h"
#include "machine/bios/timer_bios.h"
#include "machine/bios/video_bios.h"
#include "machine/keyboard_controller.h"
#include "machine/poll_count.h"
#include "machine/timer_chip.h"
#include "machine/vga_program_display.h"
#include "platform/dos_kernel/dos_kernel.h"
#include "platform/dos_paths.h"

namespace machine {
class Machine;
}

namespace platform {

// DOS's console on the BIOS: a look for a key that finds none is a poll
// that found nothing new.
class BiosConsole final : public dos_kernel::Console {
public:
    BiosConsole(machine::bios::VideoBios& video, machine::bios::KeyboardBios& keys, machine::PollCount& polls)
        : video_(video), keys_(keys), polls_(polls) {}
    void write(std::uint8_t character) override { video_.teletype(character); }
    bool keyReady() override;
    std::uint16_t takeKey() override { return keys_.takeKey(); }
    bool takeBreak() override { return keys_.takeBreak(); }

private:
    machine::bios::VideoBios& video_;
    machine::bios::KeyboardBios& keys_;
    machine::PollCount& polls_;
};

struct DosPcHooks {
    // Machine time as the program has reached it.
    std::function<machine::Nanoseconds()> clock;
    // What the program needs that this PC does not have: it is stopped.
    std::function<void(const std::string& what)> refuse;
    // A DOS function not built, said once: the program goes on.
    std::function<void(const std::string& what)> unbuilt;
};

struct DosPcDevices {
    DosPcDevices(machine::Machine& m, machine::cpu::Processor& cpu, machine::PollCount& polls, DosDrives& drives,
                 const machine::bios::DateTime& start, const DosPcHooks& hooks);
    ~DosPcDevices();
    DosPcDevices(const DosPcDevices&) = delete;
    DosPcDevices& operator=(const DosPcDevices&) = delete;

    machine::cpu::Processor& cpu;
    machine::TimerChip timer;
    machine::KeyboardController controller;
    machine::ProgramDisplay display;
    machine::bios::VideoBios video;
    machine::bios::KeyboardBios keyboard;
    machine::bios::TimerBios timerBios;
    machine::bios::SystemBios system;
    machine::bios::MouseBios mouse;
    BiosConsole console;
    dos_kernel::DosKernel kernel;
};

}  // namespace platform
