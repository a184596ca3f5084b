#pragma once
// The emulated PC: clock, scheduler, I/O bus, interrupt vectors, display,
// keyboard, mouse driver and speaker. It knows nothing of the host; the
// platform advances it to the host's time, and the host reaches it only
// through its front.
#include "machine/audio_out.h"
#include "machine/change_counters.h"
#include "machine/conventional_memory.h"
#include "machine/dma_controller.h"
#include "machine/host_front.h"
#include "machine/interrupt_controller.h"
#include "machine/interrupts.h"
#include "machine/io_bus.h"
#include "machine/keyboard.h"
#include "machine/machine_time.h"
#include "machine/mouse_driver.h"
#include "machine/pc_speaker.h"
#include "machine/scheduler.h"
#include "machine/sound_blaster.h"
#include "machine/vga.h"

namespace machine {

class Machine : public HostFront {
public:
    explicit Machine(const SoundBlasterSettings& soundBlasterSettings = {})
        : scheduler(changes), vga(changes), keyboard(changes), mouse(interrupts, changes), speaker(audio),
          soundBlaster(soundBlasterSettings, io, scheduler, dma, interruptController, [this] { return now_; }, audio) {}
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    Nanoseconds now() const { return now_; }
    // Moves the clock forward (never back) and runs the device events due.
    void advanceTo(Nanoseconds t) {
        if (t > now_) now_ = t;
        scheduler.runDue(now_);
    }

    // Set by the host when the user closes the window.
    bool quitRequested() const { return quitRequested_; }
    // For a run that goes on after a quit was seen (benchmarks, tests).
    void clearQuitRequest() { quitRequested_ = false; }

    // The front.
    void pressKey(Key key) override { keyboard.press(key); }
    bool keyboardHasRoom() const override { return !keyboard.full(); }
    void pressCtrlBreak() override { keyboard.pressCtrlBreak(); }
    void movePointer(int x, int y) override { mouse.movePointer(x, y); }
    void pressButton(MouseButton button) override;
    void releaseButton(MouseButton button) override;
    void requestQuit() override;
    std::uint64_t inputGeneration() const override;
    Frame frame() const override;
    void frameShown() override;
    void attachAudio(AudioOut* out) override;

    // Declared first: the devices count their changes here.
    ChangeCounters changes;
    Scheduler scheduler;
    IoBus io;
    InterruptTable interrupts;
    Vga vga;
    Keyboard keyboard;
    MouseDriver mouse;
    AudioOutlet audio;
    PcSpeaker speaker;
    ConventionalMemory memory;
    InterruptController interruptController{io};
    DmaController dma{io, memory};
    SoundBlaster soundBlaster;

private:
    Nanoseconds now_ = 0;
    bool quitRequested_ = false;
};

}  // namespace machine
