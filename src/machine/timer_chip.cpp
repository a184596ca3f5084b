#include "machine/timer_chip.h"

namespace machine {

namespace {
// Control word (port 43h): bits 7-6 the channel (3: read-back), bits 5-4
// the access (0: latch the count), bits 3-1 the mode, bit 0 BCD.
constexpr std::uint8_t kReadBack = 3;
constexpr std::uint8_t kLatchAccess = 0;
// Read-back: bit 5 clear latches the counts, bit 4 clear the status bytes.
constexpr std::uint8_t kReadBackNoCount = 0x20;
constexpr std::uint8_t kReadBackNoStatus = 0x10;
// Status byte: bit 7 the output, bit 6 a count written but not yet loaded.
constexpr std::uint8_t kStatusOutput = 0x80;
constexpr std::uint8_t kStatusNullCount = 0x40;
// Port 61h: bit 0 channel 2's gate, bit 1 the speaker's data, bit 4 the
// refresh toggle, bit 5 channel 2's output.
constexpr std::uint8_t kGate2 = 0x01;
constexpr std::uint8_t kSpeakerData = 0x02;
constexpr std::uint8_t kWritableBits = 0x0F;
constexpr std::uint8_t kRefreshToggle = 0x10;
constexpr std::uint8_t kOut2 = 0x20;
// The refresh request comes every 18 cycles (channel 1 as the BIOS sets it).
constexpr std::uint64_t kRefreshCycles = 18;
// A long tone reaches the speaker in pieces of about this length.
constexpr Nanoseconds kToneSlice = 50'000'000;
constexpr int kSpeakerChannel = 2;
}  // namespace

TimerChip::TimerChip(IoBus& io, Scheduler& scheduler, InterruptController& interrupts, PcSpeaker& speaker, Clock clock)
    : scheduler_(scheduler), interrupts_(interrupts), speaker_(speaker), clock_(std::move(clock)) {
    // As the BIOS leaves it: channel 0 a square wave of 65536 counts, channel
    // 1 refresh every 18, channel 2 the beep's 1331 (896 Hz), its gate off.
    const Nanoseconds now = clock_();
    channels_[1].mode = 2;
    channels_[1].reload = 18;
    channels_[2].reload = 1331;
    channels_[2].gate = false;
    for (Channel& c : channels_) c.start = now;
    scheduleEdge();
    counterPorts_ = io.claim(
        kFirstPort, 4, [this](std::uint16_t port) { return readPort(port); },
        [this](std::uint16_t port, std::uint8_t value) { writePort(port, value); });
    systemPortClaim_ = io.claim(
        kSystemPort, 1, [this](std::uint16_t port) { return readPort(port); },
        [this](std::uint16_t port, std::uint8_t value) { writePort(port, value); });
}

TimerChip::~TimerChip() {
    counterPorts_.release();
    systemPortClaim_.release();
    scheduler_.cancel(edgeEvent_);
    scheduler_.cancel(toneEvent_);
    if (toneOn_) flushTone(clock_());
    interrupts_.lower(kIrqLine);
}

std::uint64_t TimerChip::cyclesBetween(Nanoseconds from, Nanoseconds to) {
    if (to <= from) return 0;
    const Nanoseconds span = to - from;
    return span / kNanosecondsPerSecond * kClockHz + span % kNanosecondsPerSecond * kClockHz / kNanosecondsPerSecond;
}

Nanoseconds TimerChip::timeAfterCycles(Nanoseconds from, std::uint64_t cycles) {
    const std::uint64_t seconds = cycles / kClockHz, rest = cycles % kClockHz;
    return from + seconds * kNanosecondsPerSecond + (rest * kNanosecondsPerSecond + kClockHz - 1) / kClockHz;
}

std::uint64_t TimerChip::elapsedCycles(const Channel& c) const {
    if (!c.loaded) return 0;
    return c.heldCycles + (c.gate ? cyclesBetween(c.start, clock_()) : 0);
}

std::uint16_t TimerChip::count(int channel) const {
    const Channel& c = channels_[channel];
    const std::uint64_t e = elapsedCycles(c);
    const std::uint64_t n = c.reload;
    switch (c.mode) {
        case 2:
            // Counts n down to 1, then loads n again.
            return static_cast<std::uint16_t>(n - e % n);
        case 3: {
            // Counts down by two, twice a period.
            const std::uint64_t half = (n + 1) / 2;
            return static_cast<std::uint16_t>(n - 2 * (e % half));
        }
        default:
            // Once down to 0, then on from FFFFh.
            return static_cast<std::uint16_t>(n - e % 65536);
    }
}

bool TimerChip::output(int channel) const {
    const Channel& c = channels_[channel];
    if (!c.loaded) return c.mode != 0;
    const std::uint64_t e = elapsedCycles(c);
    switch (c.mode) {
        case 2:
            return e % c.reload != c.reload - 1;
        case 3:
            return e % c.reload < (c.reload + 1) / 2;
        default:
            return e >= c.reload;
    }
}

std::uint8_t TimerChip::readPort(std::uint16_t port) {
    if (port == kSystemPort) {
        std::uint8_t value = systemPort_;
        if ((cyclesBetween(0, clock_()) / kRefreshCycles) & 1) value |= kRefreshToggle;
        if (output(kSpeakerChannel)) value |= kOut2;
        return value;
    }
    if (port == kControlPort) return 0xFF;  // the control register cannot be read
    return readCount(port - kFirstPort);
}

void TimerChip::writePort(std::uint16_t port, std::uint8_t value) {
    if (port == kSystemPort) {
        systemPort_ = value & kWritableBits;
        setGate(kSpeakerChannel, value & kGate2);
        updateTone();
        return;
    }
    if (port == kControlPort) return writeControl(value);
    writeCount(port - kFirstPort, value);
}

void TimerChip::writeControl(std::uint8_t value) {
    const int channel = value >> 6;
    if (channel == kReadBack) return readBack(value);
    Channel& c = channels_[channel];
    const std::uint8_t access = (value >> 4) & 3;
    if (access == kLatchAccess) {
        // A second latch before the first is read changes nothing.
        if (!c.countLatched) {
            c.latch = count(channel);
            c.countLatched = true;
            c.readHigh = false;
        }
        return;
    }
    std::uint8_t mode = (value >> 1) & 7;
    if (mode > 5) mode -= 4;  // 6 and 7 are 2 and 3
    c.mode = mode;
    c.access = access;
    c.writeHigh = c.readHigh = c.countLatched = false;
    // The channel waits for its new count.
    c.loaded = false;
    c.heldCycles = 0;
    if (channel == 0) scheduleEdge();
    if (channel == kSpeakerChannel) updateTone();
}

void TimerChip::readBack(std::uint8_t value) {
    for (int channel = 0; channel < 3; ++channel) {
        if (!(value & (2 << channel))) continue;
        Channel& c = channels_[channel];
        if (!(value & kReadBackNoStatus) && !c.statusLatched) {
            c.status = statusOf(channel);
            c.statusLatched = true;
        }
        if (!(value & kReadBackNoCount) && !c.countLatched) {
            c.latch = count(channel);
            c.countLatched = true;
            c.readHigh = false;
        }
    }
}

std::uint8_t TimerChip::statusOf(int channel) const {
    const Channel& c = channels_[channel];
    std::uint8_t status = static_cast<std::uint8_t>((c.access << 4) | (c.mode << 1));
    if (output(channel)) status |= kStatusOutput;
    if (!c.loaded) status |= kStatusNullCount;
    return status;
}

void TimerChip::writeCount(int channel, std::uint8_t value) {
    Channel& c = channels_[channel];
    switch (c.access) {
        case 1:
            return load(channel, value);
        case 2:
            return load(channel, static_cast<std::uint32_t>(value) << 8);
        default:
            if (!c.writeHigh) {
                c.lowByte = value;
                c.writeHigh = true;
                // In mode 0 the first byte already stops the count.
                if (c.mode == 0) {
                    c.loaded = false;
                    if (channel == 0) scheduleEdge();
                }
                return;
            }
            c.writeHigh = false;
            load(channel, c.lowByte | (static_cast<std::uint32_t>(value) << 8));
    }
}

std::uint8_t TimerChip::readCount(int channel) {
    Channel& c = channels_[channel];
    if (c.statusLatched) {
        c.statusLatched = false;
        return c.status;
    }
    const std::uint16_t value = c.countLatched ? c.latch : count(channel);
    std::uint8_t byte;
    bool done = true;
    switch (c.access) {
        case 1:
            byte = static_cast<std::uint8_t>(value);
            break;
        case 2:
            byte = static_cast<std::uint8_t>(value >> 8);
            break;
        default:
            byte = static_cast<std::uint8_t>(c.readHigh ? value >> 8 : value);
            done = c.readHigh;
            c.readHigh = !c.readHigh;
    }
    if (done) c.countLatched = false;
    return byte;
}

void TimerChip::load(int channel, std::uint32_t count) {
    Channel& c = channels_[channel];
    c.reload = count == 0 ? 65536 : count;
    c.loaded = true;
    c.heldCycles = 0;
    c.start = clock_();
    if (channel == 0) scheduleEdge();
    if (channel == kSpeakerChannel) updateTone();
}

void TimerChip::setGate(int channel, bool on) {
    Channel& c = channels_[channel];
    if (on == c.gate) return;
    const Nanoseconds now = clock_();
    if (!on) {
        c.heldCycles = elapsedCycles(c);
    } else if (c.mode != 0 && c.mode != 4) {
        // A rising gate starts the other modes' count over.
        c.heldCycles = 0;
    }
    c.gate = on;
    c.start = now;
}

void TimerChip::scheduleEdge() {
    scheduler_.cancel(edgeEvent_);
    edgeEvent_ = 0;
    const Channel& c = channels_[0];
    if (!c.loaded) return;
    const std::uint64_t e = elapsedCycles(c);
    if (c.mode == 2 || c.mode == 3) {
        edgeCycle_ = (e / c.reload + 1) * c.reload;
    } else if (c.mode == 0 && e < c.reload) {
        edgeCycle_ = c.reload;
    } else {
        return;
    }
    edgeEvent_ = scheduler_.schedule(timeAfterCycles(c.start, edgeCycle_), [this] { edgeReached(); });
}

// The request stays with the interrupt controller until the processor
// takes it; edges that come while one waits are one interrupt, as on a PC.
void TimerChip::edgeReached() {
    edgeEvent_ = 0;
    interrupts_.lower(kIrqLine);
    interrupts_.raise(kIrqLine);
    scheduleEdge();
}

void TimerChip::updateTone() {
    const Channel& c = channels_[kSpeakerChannel];
    const bool on =
        (systemPort_ & (kGate2 | kSpeakerData)) == (kGate2 | kSpeakerData) && c.loaded && (c.mode == 3 || c.mode == 2);
    const Nanoseconds now = clock_();
    if (toneOn_ && (!on || c.reload != toneCount_)) {
        flushTone(now);
        toneOn_ = false;
        scheduler_.cancel(toneEvent_);
        toneEvent_ = 0;
    }
    if (on && !toneOn_) {
        toneOn_ = true;
        toneStart_ = now;
        toneCount_ = c.reload;
        scheduleToneFlush();
    }
}

void TimerChip::flushTone(Nanoseconds upTo) {
    if (upTo <= toneStart_) return;
    speaker_.tone(static_cast<double>(kClockHz) / toneCount_, toneStart_, upTo - toneStart_);
    toneStart_ = upTo;
}

void TimerChip::scheduleToneFlush() {
    // Pieces of whole periods, so that the wave runs on across them.
    const std::uint64_t periods = cyclesBetween(0, kToneSlice) / toneCount_ + 1;
    const Nanoseconds at = timeAfterCycles(toneStart_, periods * toneCount_);
    toneEvent_ = scheduler_.schedule(
        at,
        [this, at] {
            flushTone(at);
            scheduleToneFlush();
        },
        Scheduler::Reach::Background);
}

}  // namespace machine
