/*
 * Keeps two separate clocks for a program. The tick count lives only in the BIOS data area, where
 * tick raises it on each timer interrupt and INT 1Ah reads or replaces it; the date and time are
 * worked out afresh on each call from the start date and the machine's clock. Setting the ticks
 * therefore leaves the real-time clock alone. The constructor derives the first tick count from
 * the start time, so both begin at the same time of day.
 */
#include "machine/bios/timer_bios.h"

#include "machine/bios/bios_data_area.h"
#include "machine/bios/program_calls.h"
#include "machine/bios/service_stubs.h"

namespace machine::bios {

namespace {
using cpu::Processor;

constexpr std::uint16_t kPicCommandPort = 0x20;
constexpr std::uint8_t kEndOfInterrupt = 0x20;
constexpr std::int64_t kSecondsPerDay = 86400;

// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian).
std::int64_t daysFromCivil(int y, int m, int d) {
    // The year is counted from March, which puts the leap day at its end: January and February
    // belong to the year before.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    // Months run from March as 0, and (153 * month + 2) / 5 gives the days before each. For
    // 1993-01-01 the year is 1992 and the month 10, so doy is 306 and the result 8401.
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void civilFromDays(std::int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    // Takes out the leap days gone by, so that a plain division by 365 gives the year of the era:
    // 143481 becomes 143386, which is year 392.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

// One decimal digit to each four bits: 59 becomes 59h. Hundreds are dropped, so the caller splits
// a year into century and year first.
std::uint8_t bcd(int value) { return static_cast<std::uint8_t>(((value / 10 % 10) << 4) | (value % 10)); }

std::uint16_t high(std::uint8_t h, std::uint8_t l) { return static_cast<std::uint16_t>((h << 8) | l); }
}  // namespace

// startedAt_ calls the member clock_, since the parameter has been moved from by then; clock_ must
// stay declared before startedAt_.
TimerBios::TimerBios(Processor& processor, IoBus& io, Clock clock, DateTime start)
    : processor_(processor), io_(io), clock_(std::move(clock)), start_(start), startedAt_(clock_()) {
    const std::int64_t secondOfDay = start.hour * 3600 + start.minute * 60 + start.second;
    setTicks(static_cast<std::uint32_t>(static_cast<double>(secondOfDay) * kTicksPerSecond));
    processor.writeByte(kDataSegment, bda::kMidnight, 0);
    processor.setService(
        kTimerVector, [this](Processor& p) { tick(p); }, kStubSegment, stubOffset(kTimerVector));
    processor.setService(
        kUserTickVector, [](Processor&) {}, kStubSegment, stubOffset(kUserTickVector));
    processor.setService(
        kTimeVector, [this](Processor& p) { timeService(p); }, kStubSegment, stubOffset(kTimeVector));
}

// The timer and time services capture this, so they must be gone before the object is.
TimerBios::~TimerBios() { dropServices(processor_, {kTimerVector, kUserTickVector, kTimeVector}); }

std::uint32_t TimerBios::ticks() const {
    std::uint32_t value = 0;
    // The count is stored low byte first, so it is put together from the top byte down.
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | processor_.readByte(kDataSegment, static_cast<std::uint16_t>(bda::kTicks + i));
    return value;
}

void TimerBios::setTicks(std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        processor_.writeByte(kDataSegment, static_cast<std::uint16_t>(bda::kTicks + i),
                             static_cast<std::uint8_t>(value >> (8 * i)));
}

void TimerBios::tick(Processor& p) {
    std::uint32_t next = ticks() + 1;
    // Also catches a count that function 01h set past the end of the day: it goes to 0 at the next
    // tick.
    if (next >= kTicksPerDay) {
        next = 0;
        p.writeByte(kDataSegment, bda::kMidnight, 1);
    }
    setTicks(next);
    // Sent before the program's INT 1Ch handler gets to run, so the interrupt controller does not
    // wait on that handler's end.
    io_.write(kPicCommandPort, kEndOfInterrupt);
    // Comes last because it moves the processor's stack and, outside the stub, CS:IP and the
    // flags.
    raiseInterrupt(p, kTimerVector, kUserTickVector);
}

DateTime TimerBios::now() const {
    // Part seconds are dropped, so the clock moves on in whole seconds counted from the
    // construction.
    const auto elapsed = static_cast<std::int64_t>((clock_() - startedAt_) / kNanosecondsPerSecond);
    const std::int64_t seconds = daysFromCivil(start_.year, start_.month, start_.day) * kSecondsPerDay +
                                 start_.hour * 3600 + start_.minute * 60 + start_.second + elapsed;
    DateTime t;
    civilFromDays(seconds / kSecondsPerDay, t.year, t.month, t.day);
    const std::int64_t second = seconds % kSecondsPerDay;
    t.hour = static_cast<int>(second / 3600);
    t.minute = static_cast<int>(second / 60 % 60);
    t.second = static_cast<int>(second % 60);
    return t;
}

void TimerBios::timeService(Processor& p) {
    const auto function = static_cast<std::uint8_t>(p.reg(cpu::AX) >> 8);
    switch (function) {
        case 0x00: {
            // CX:DX the ticks, AL whether midnight passed since the last read.
            const std::uint32_t t = ticks();
            p.setReg(cpu::CX, static_cast<std::uint16_t>(t >> 16));
            p.setReg(cpu::DX, static_cast<std::uint16_t>(t));
            // Writes all of AX, so AH comes back 0. The midnight flag is cleared right after, so
            // one midnight is reported to one read only.
            p.setReg(cpu::AX, p.readByte(kDataSegment, bda::kMidnight));
            p.writeByte(kDataSegment, bda::kMidnight, 0);
            return;
        }
        case 0x01:
            setTicks((static_cast<std::uint32_t>(p.reg(cpu::CX)) << 16) | p.reg(cpu::DX));
            p.writeByte(kDataSegment, bda::kMidnight, 0);
            return;
        case 0x02: {
            // CH hours, CL minutes, DH seconds in BCD; DL no daylight saving.
            const DateTime t = now();
            // At 14:05 CX is 1405h.
            p.setReg(cpu::CX, high(bcd(t.hour), bcd(t.minute)));
            p.setReg(cpu::DX, high(bcd(t.second), 0));
            return setFlag(p, cpu::flag::CF, false);
        }
        case 0x04: {
            // CH century, CL year, DH month, DL day in BCD.
            const DateTime t = now();
            // 1993 gives CX 1993h, the century 19h in CH and the year 93h in CL.
            p.setReg(cpu::CX, high(bcd(t.year / 100), bcd(t.year % 100)));
            p.setReg(cpu::DX, high(bcd(t.month), bcd(t.day)));
            return setFlag(p, cpu::flag::CF, false);
        }
        default:
            // Setting the clock and its alarm: not on this machine.
            return setFlag(p, cpu::flag::CF, true);
    }
}

}  // namespace machine::bios
