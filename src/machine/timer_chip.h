#pragma once
// The 8254 timer chip at ports 40h-43h, clocked at kPitClockHz from machine
// time. Channel 0 raises IRQ 0 at the rate a program sets (65536 counts,
// about 18.2 a second, until one sets another); channel 1 only counts;
// channel 2, gated through port 61h, sounds the PC speaker. Port 61h also
// shows the memory refresh toggle (bit 4) and channel 2's output (bit 5).
//
// A count is never stepped: what a channel shows is worked out from the
// machine time it was loaded at, so the chip costs nothing between reads,
// and channel 0's interrupts are events on the machine's scheduler.
//
// It exists only while a DOS program runs: made, it claims its ports;
// destroyed, it gives them back, cancels its events and ends its tone.
#include <cstdint>
#include <functional>

#include "machine/interrupt_controller.h"
#include "machine/io_bus.h"
#include "machine/machine_time.h"
#include "machine/pc_speaker.h"
#include "machine/scheduler.h"

namespace machine {

class TimerChip {
public:
    using Clock = std::function<Nanoseconds()>;
    static constexpr int kIrqLine = 0;
    static constexpr std::uint16_t kFirstPort = 0x40;
    static constexpr std::uint16_t kControlPort = 0x43;
    static constexpr std::uint16_t kSystemPort = 0x61;
    // The chip's input clock in whole cycles a second.
    static constexpr std::uint64_t kClockHz = 1193182;

    TimerChip(IoBus& io, Scheduler& scheduler, InterruptController& interrupts, PcSpeaker& speaker, Clock clock);
    ~TimerChip();
    TimerChip(const TimerChip&) = delete;
    TimerChip& operator=(const TimerChip&) = delete;

    // The count a channel was loaded with (1 to 65536) and the one it shows now.
    std::uint32_t reload(int channel) const { return channels_[channel].reload; }
    std::uint16_t count(int channel) const;
    // The channel's output pin now.
    bool output(int channel) const;

    // Whole cycles of the chip's clock in [from, to), and the first moment at
    // which `cycles` cycles have passed since `from`.
    static std::uint64_t cyclesBetween(Nanoseconds from, Nanoseconds to);
    static Nanoseconds timeAfterCycles(Nanoseconds from, std::uint64_t cycles);

private:
    struct Channel {
        std::uint8_t mode = 3;
        std::uint8_t access = 3;  // 1 low byte, 2 high byte, 3 low then high
        std::uint32_t reload = 65536;
        bool loaded = true;  // a count was written since the last control word
        bool gate = true;
        bool writeHigh = false;  // the next byte of a low-high pair is the high one
        std::uint8_t lowByte = 0;
        bool readHigh = false;
        bool countLatched = false;
        std::uint16_t latch = 0;
        bool statusLatched = false;
        std::uint8_t status = 0;
        Nanoseconds start = 0;         // when it last began counting
        std::uint64_t heldCycles = 0;  // cycles counted before a gate stopped it
    };

    std::uint8_t readPort(std::uint16_t port);
    void writePort(std::uint16_t port, std::uint8_t value);
    void writeControl(std::uint8_t value);
    void readBack(std::uint8_t value);
    void writeCount(int channel, std::uint8_t value);
    std::uint8_t readCount(int channel);
    void load(int channel, std::uint32_t count);
    void setGate(int channel, bool on);
    std::uint64_t elapsedCycles(const Channel& c) const;
    std::uint8_t statusOf(int channel) const;

    // Channel 0's next rising output edge, and the interrupt it brings.
    void scheduleEdge();
    void edgeReached();
    // The speaker sounds while port 61h has both gate and data on and
    // channel 2 makes a square wave; each stretch at one pitch is handed to
    // it when it ends, and in pieces while it lasts.
    void updateTone();
    void flushTone(Nanoseconds upTo);
    void scheduleToneFlush();

    Scheduler& scheduler_;
    InterruptController& interrupts_;
    PcSpeaker& speaker_;
    Clock clock_;
    Channel channels_[3];
    std::uint8_t systemPort_ = 0;  // port 61h bits 0-3 as written
    Scheduler::EventId edgeEvent_ = 0;
    std::uint64_t edgeCycle_ = 0;  // channel 0 cycles at its next edge
    bool toneOn_ = false;
    Nanoseconds toneStart_ = 0;
    std::uint32_t toneCount_ = 0;
    Scheduler::EventId toneEvent_ = 0;
    // Last, so the ports are given back before the state they reach goes.
    PortClaim counterPorts_;
    PortClaim systemPortClaim_;
};

}  // namespace machine
