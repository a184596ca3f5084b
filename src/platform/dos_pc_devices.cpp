/*
 * Wires one program's devices, BIOS services and DOS kernel around the processor it is handed. The
 * keyboard BIOS, controller, display, mouse and console share one poll count, by which the run
 * loop tells that the program only waits. The hooks bring the program's time in and carry refusals
 * out. Members are built in the order the struct declares them, so the console finds the video and
 * keyboard BIOS made, and the kernel finds the console.
 */
#include "platform/dos_pc_devices.h"

#include <cstdio>

#include "machine/bios/service_stubs.h"
#include "machine/machine.h"

namespace platform {

namespace {

dos_kernel::KernelClock kernelClock(const machine::bios::DateTime& start, const DosPcHooks& hooks) {
    dos_kernel::KernelClock clock{start.year, start.month, start.day, start.hour, start.minute, start.second, {}};
    const machine::Nanoseconds startedAt = hooks.clock();
    // The hook is copied because the caller's DosPcHooks is a local of DosPc's constructor, gone
    // by the time this is called later. Part milliseconds are dropped.
    clock.elapsedMilliseconds = [clockNow = hooks.clock, startedAt] {
        return (clockNow() - startedAt) / (machine::kNanosecondsPerSecond / 1000);
    };
    return clock;
}

}  // namespace

bool BiosConsole::keyReady() {
    const bool ready = keys_.keyReady();
    if (ready) polls_.changed();
    else polls_.unchanged();
    return ready;
}

DosPcDevices::DosPcDevices(machine::Machine& m, machine::cpu::Processor& processor, machine::PollCount& polls,
                           DosDrives& drives, const machine::bios::DateTime& start, const DosPcHooks& hooks)
    : cpu(processor),
      timer(m.io, m.scheduler, m.interruptController, m.speaker, hooks.clock),
      controller(m.io, m.scheduler, m.interruptController, hooks.clock, [&processor](bool on) { processor.setA20(on); }),
      display(m.vga, m.io, m.scheduler, hooks.clock),
      video(m.memory, display),
      keyboard(processor, controller, m.io),
      timerBios(processor, m.io, hooks.clock, start),
      system(processor),
      mouse(processor, m.mouse),
      console(video, keyboard, polls),
      kernel(processor, drives, console, kernelClock(start, hooks)) {
    processor.setMemoryWindow(&display);
    video.install(processor);
    keyboard.setIdlePoll([&polls] { polls.unchanged(); });
    controller.countPolls(&polls);
    display.countPolls(&polls);
    mouse.countPolls(&polls);
    mouse.setUnbuilt([refuse = hooks.refuse](std::uint8_t vector, std::uint16_t function) {
        char name[40];
        std::snprintf(name, sizeof name, "INT %02Xh function %04Xh", vector, function);
        refuse(name);
    });
    // A function not built has answered carry set and AX=1, and the
    // program goes on; what it needs and an INT with no service stop it.
    kernel.unsupported = hooks.unbuilt;
    kernel.needs = hooks.refuse;
    kernel.install();
    // A program that idles through INT 28h polls as well.
    processor.setService(
        0x28, [&polls](machine::cpu::Processor&) { polls.unchanged(); }, machine::bios::kStubSegment,
        machine::bios::stubOffset(0x28));
}

// This body runs before the members are destroyed, so the processor, which outlives them, lets go
// of the display while it still exists.
DosPcDevices::~DosPcDevices() { cpu.setMemoryWindow(nullptr); }

}  // namespace platform
