#pragma once
// The BIOS's timer services: INT 08h (IRQ 0) counts the ticks since
// midnight at 40:6Ch, rolls them over at midnight, ends the interrupt and
// raises INT 1Ch, which does nothing until a program hooks it; INT 1Ah reads
// and sets the tick count and reads the real-time clock, which is the start
// date and time the runner gives plus the machine's time since then.
#include <cstdint>
#include <functional>

#include "machine/cpu/processor.h"
#include "machine/io_bus.h"
#include "machine/machine_time.h"

namespace machine::bios {

// A civil date and time of day.
struct DateTime {
    int year = 1993, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0;
};

class TimerBios {
public:
    using Clock = std::function<Nanoseconds()>;
    static constexpr std::uint8_t kTimerVector = 0x08;
    static constexpr std::uint8_t kUserTickVector = 0x1C;
    static constexpr std::uint8_t kTimeVector = 0x1A;

    // `io` takes the end of interrupt; the tick count starts at `start`'s time of day.
    TimerBios(cpu::Processor& processor, IoBus& io, Clock clock, DateTime start);
    ~TimerBios();
    TimerBios(const TimerBios&) = delete;
    TimerBios& operator=(const TimerBios&) = delete;

    // The date and time the real-time clock shows now.
    DateTime now() const;

private:
    void tick(cpu::Processor& p);
    void timeService(cpu::Processor& p);
    std::uint32_t ticks() const;
    void setTicks(std::uint32_t ticks);

    cpu::Processor& processor_;
    IoBus& io_;
    Clock clock_;
    DateTime start_;
    Nanoseconds startedAt_;
};

}  // namespace machine::bios
