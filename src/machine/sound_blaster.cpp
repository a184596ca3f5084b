#include "machine/sound_blaster.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace machine {

namespace {

// Port offsets from the base.
enum Offset : std::uint16_t {
    MixerIndex = 0x4,
    MixerData = 0x5,
    DspReset = 0x6,
    DspReadData = 0xA,
    DspWrite = 0xC,  // write: command or data; read: write status
    DspReadStatus = 0xE,
};
constexpr int kPortCount = 16;

enum Command : std::uint8_t {
    SingleCycleOutput = 0x14,
    SetTimeConstant = 0x40,
    SetHighSpeedLength = 0x48,
    HighSpeedOutput = 0x91,
    SpeakerOn = 0xD1,
    SpeakerOff = 0xD3,
};

enum MixerRegister : std::uint8_t {
    MixerReset = 0x00,
    VoiceVolume = 0x04,
    OutputControl = 0x0E,
    MasterVolume = 0x22,
    FmVolume = 0x26,
};
constexpr std::uint8_t kStereoBit = 0x02;  // output control, bit 1

constexpr std::uint8_t kReady = 0x7F;
constexpr std::uint8_t kBitSet = 0xFF;  // bit 7 set, the rest read as 1
constexpr std::uint8_t kResetAnswer = 0xAA;
// The DSP answers a reset this long after the 0 at the reset port.
constexpr Nanoseconds kResetAnswerDelay = 100'000;
// The card takes its bytes in pieces of this much playing time, so the
// sound reaches the host's audio soon after it plays.
constexpr double kChunkSeconds = 0.01;

// Rounded half away from zero and saturated, as std::lround and a clamp
// would give, without a library call per sample: truncation is exact, and
// so is the fraction it leaves, for any value a sample can take.
std::int16_t toSample(double value) {
    if (!(value > -40000.0 && value < 40000.0)) return value > 0 ? std::int16_t{32767} : std::int16_t{-32768};
    auto whole = static_cast<int>(value);
    const double fraction = value - whole;
    if (fraction >= 0.5) ++whole;
    else if (fraction <= -0.5) --whole;
    return static_cast<std::int16_t>(std::clamp(whole, -32768, 32767));
}

}  // namespace

bool SoundBlasterSettings::isBasePort(unsigned port) {
    return port == 0x210 || port == 0x220 || port == 0x230 || port == 0x240 || port == 0x250 || port == 0x260 ||
           port == 0x280;
}

bool SoundBlasterSettings::isDmaChannel(int channel) { return channel == 0 || channel == 1 || channel == 3; }

std::string blasterValue(const SoundBlasterSettings& settings) {
    if (!settings.present) return {};
    char text[32];
    // T3: a Sound Blaster Pro.
    std::snprintf(text, sizeof text, "A%X I%d D%d T3", settings.basePort, SoundBlaster::kIrqLine, settings.dmaChannel);
    return text;
}

double SoundBlaster::byteRateHz(std::uint8_t timeConstant) { return 1'000'000.0 / (256 - timeConstant); }

SoundBlaster::SoundBlaster(const SoundBlasterSettings& settings, IoBus& io, Scheduler& scheduler, DmaController& dma,
                           InterruptController& interrupts, Clock clock, AudioOut& audio)
    : settings_(settings), scheduler_(scheduler), dma_(dma), interrupts_(interrupts),
      clock_(std::move(clock)), audio_(audio) {
    resetMixer();
    if (!settings_.present) return;
    ports_ = io.claim(settings_.basePort, kPortCount, [this](std::uint16_t port) { return readPort(port); },
                      [this](std::uint16_t port, std::uint8_t value) { writePort(port, value); });
}

SoundBlaster::~SoundBlaster() {
    stopBlock();
    if (resetEvent_) scheduler_.cancel(resetEvent_);
}

std::uint8_t SoundBlaster::readPort(std::uint16_t port) {
    switch (port - settings_.basePort) {
        case MixerIndex:
            return mixerIndex_;
        case MixerData:
            return mixer_[mixerIndex_];
        case DspReadData:
            // An empty buffer repeats the byte read last.
            if (!readBuffer_.empty()) {
                lastRead_ = readBuffer_.front();
                readBuffer_.pop_front();
            }
            return lastRead_;
        case DspWrite:
            // Bit 7 set: the DSP cannot take a byte (in reset, or in a
            // high-speed transfer, which takes no commands).
            return resetting_ || (block_.active && block_.speed == Speed::High) ? kBitSet : kReady;
        case DspReadStatus:
            // Bit 7 set: a byte waits at the read port. The read also
            // acknowledges the DSP's interrupt.
            interrupts_.lower(kIrqLine);
            return readBuffer_.empty() ? kReady : kBitSet;
        default:
            // FM and the other parts of the card are not built.
            return 0xFF;
    }
}

void SoundBlaster::writePort(std::uint16_t port, std::uint8_t value) {
    switch (port - settings_.basePort) {
        case MixerIndex:
            mixerIndex_ = value;
            break;
        case MixerData:
            writeMixer(value);
            break;
        case DspReset:
            writeReset(value);
            break;
        case DspWrite:
            writeDsp(value);
            break;
        default:
            break;
    }
}

void SoundBlaster::writeReset(std::uint8_t value) {
    if (value & 1) {
        // A 1 holds the DSP in reset: whatever it was doing stops.
        resetHigh_ = true;
        resetting_ = true;
        stopBlock();
        if (resetEvent_) scheduler_.cancel(resetEvent_);
        resetEvent_ = 0;
        readBuffer_.clear();
        argumentsLeft_ = 0;
        speakerOn_ = false;
        return;
    }
    if (!resetHigh_) return;
    // The 0 that follows a 1 lets it go: the answer comes shortly after.
    resetHigh_ = false;
    resetEvent_ = scheduler_.schedule(clock_() + kResetAnswerDelay, [this] {
        resetEvent_ = 0;
        resetting_ = false;
        readBuffer_.push_back(kResetAnswer);
    });
}

void SoundBlaster::writeDsp(std::uint8_t value) {
    if (resetting_ || (block_.active && block_.speed == Speed::High)) return;
    if (argumentsLeft_ > 0) {
        arguments_[argumentCount_++] = value;
        if (--argumentsLeft_ == 0) runCommand();
        return;
    }
    command_ = value;
    argumentCount_ = 0;
    switch (value) {
        case SetTimeConstant:
            argumentsLeft_ = 1;
            break;
        case SingleCycleOutput:
        case SetHighSpeedLength:
            argumentsLeft_ = 2;
            break;
        default:
            runCommand();
            break;
    }
}

void SoundBlaster::runCommand() {
    const std::uint16_t lengthMinusOne = static_cast<std::uint16_t>(arguments_[0] | arguments_[1] << 8);
    switch (command_) {
        case SetTimeConstant:
            timeConstant_ = arguments_[0];
            break;
        case SingleCycleOutput:
            startBlock(lengthMinusOne + 1u, Speed::Normal);
            break;
        case SetHighSpeedLength:
            // Kept for the high-speed output commands that follow.
            highSpeedLengthMinusOne_ = lengthMinusOne;
            break;
        case HighSpeedOutput:
            startBlock(highSpeedLengthMinusOne_ + 1u, Speed::High);
            break;
        case SpeakerOn:
            speakerOn_ = true;
            break;
        case SpeakerOff:
            speakerOn_ = false;
            break;
        default:
            // Other commands are taken and ignored.
            break;
    }
}

void SoundBlaster::resetMixer() {
    mixer_.fill(0);
    mixer_[VoiceVolume] = 0x99;
    mixer_[MasterVolume] = 0x99;
    mixer_[FmVolume] = 0x99;
}

void SoundBlaster::writeMixer(std::uint8_t value) {
    // Any write to register 0 resets the mixer.
    if (mixerIndex_ == MixerReset) resetMixer();
    else mixer_[mixerIndex_] = value;
}

void SoundBlaster::startBlock(std::uint32_t lengthBytes, Speed speed) {
    stopBlock();
    block_ = Block{};
    block_.active = true;
    block_.speed = speed;
    block_.stereo = mixer_[OutputControl] & kStereoBit;
    block_.lengthBytes = lengthBytes;
    block_.byteRate = byteRateHz(timeConstant_);
    block_.chunkBytes = std::max<std::uint32_t>(1, static_cast<std::uint32_t>(std::lround(block_.byteRate * kChunkSeconds)));
    block_.runStart = clock_();
    block_.nextFrame = firstFrameFrom(block_.runStart);
    blockBytes_.resize(lengthBytes);
    const std::uint32_t first = std::min(lengthBytes, block_.chunkBytes);
    scheduleChunk(block_.runStart + nanosecondsFor(first), first);
}

void SoundBlaster::stopBlock() {
    if (block_.event) scheduler_.cancel(block_.event);
    block_.event = 0;
    block_.active = false;
}

// Taking bytes changes nothing the shell reads at the ports, except where a
// terminal count is reached or the block ends (takeChunk says so then).
void SoundBlaster::scheduleChunk(Nanoseconds at, std::uint32_t bytesDue) {
    block_.event = scheduler_.schedule(at, [this, at, bytesDue] { takeChunk(at, bytesDue); },
                                       Scheduler::Reach::Background);
}

void SoundBlaster::takeChunk(Nanoseconds at, std::uint32_t bytesDue) {
    block_.event = 0;
    const std::uint32_t taken = block_.bytesTaken;
    const std::uint32_t wanted = bytesDue - taken;
    const std::uint64_t terminalCounts = dma_.terminalCountsReached();
    const std::size_t got = dma_.readMemory(settings_.dmaChannel, {blockBytes_.data() + taken, wanted});
    if (dma_.terminalCountsReached() != terminalCounts) scheduler_.noteVisibleChange();
    if (block_.stalled && got > 0) {
        // The channel delivers again: the sound goes on from here.
        block_.stalled = false;
        block_.runStart = at;
        block_.runStartByte = taken;
        block_.nextFrame = std::max(block_.nextFrame, firstFrameFrom(at));
    }
    block_.bytesTaken += static_cast<std::uint32_t>(got);

    if (block_.bytesTaken == block_.lengthBytes) {
        emitFrames(Flush::Last);
        block_.active = false;
        interrupts_.raise(kIrqLine);
        scheduler_.noteVisibleChange();
        return;
    }
    emitFrames(Flush::Covered);
    const std::uint32_t next = std::min(block_.lengthBytes, block_.bytesTaken + block_.chunkBytes);
    if (got < wanted) {
        // The DSP waits for its DMA channel (masked, or programmed for less
        // than the DSP's length) and asks again a chunk later.
        block_.stalled = true;
        scheduleChunk(at + nanosecondsFor(block_.chunkBytes), next);
        return;
    }
    scheduleChunk(block_.runStart + nanosecondsFor(next - block_.runStartByte), next);
}

Nanoseconds SoundBlaster::nanosecondsFor(std::uint32_t bytes) const {
    return static_cast<Nanoseconds>(std::llround(bytes * 1e9 / block_.byteRate));
}

void SoundBlaster::emitFrames(Flush flush) {
    // Source frames: one byte each in mono; a left and a right byte in
    // stereo, a last odd byte sounding on both sides.
    const std::uint32_t bytesPerFrame = block_.stereo ? 2 : 1;
    const std::uint32_t taken = block_.bytesTaken;
    const std::uint64_t available = flush == Flush::Last ? (taken + bytesPerFrame - 1) / bytesPerFrame : taken / bytesPerFrame;
    if (available == 0) return;
    const double sourceRate = block_.byteRate / bytesPerFrame;
    const double runStartFrame = static_cast<double>(block_.runStartByte) / bytesPerFrame;
    auto sample = [&](std::uint64_t frame, int side) -> double {
        std::uint64_t index = frame * bytesPerFrame + static_cast<std::uint64_t>(side);
        if (index >= taken) index = frame * bytesPerFrame;
        return (blockBytes_[static_cast<std::size_t>(index)] - 128) * 256.0;
    };
    const double gainLeft = (mixer_[MasterVolume] >> 4) / 15.0;
    const double gainRight = (mixer_[MasterVolume] & 0x0F) / 15.0;

    frames_.clear();
    const std::uint64_t firstFrame = block_.nextFrame;
    for (;; ++block_.nextFrame) {
        const Nanoseconds sinceRunStart = nanosecondsOfFrames(block_.nextFrame) - block_.runStart;
        const double position = runStartFrame + static_cast<double>(sinceRunStart) * 1e-9 * sourceRate;
        const auto index = static_cast<std::uint64_t>(std::max(0.0, position));
        // Interpolating needs the frame after this one, except for the last.
        if (flush == Flush::Covered ? index + 1 >= available : index >= available) break;
        const std::uint64_t after = std::min(index + 1, available - 1);
        const double fraction = std::max(0.0, position) - static_cast<double>(index);
        for (int side = 0; side < 2; ++side) {
            const double value = sample(index, side) + (sample(after, side) - sample(index, side)) * fraction;
            const double gain = side == 0 ? gainLeft : gainRight;
            frames_.push_back(toSample(value * gain));
        }
    }
    if (frames_.empty() || !speakerOn_) return;
    audio_.play(nanosecondsOfFrames(firstFrame), frames_);
}

}  // namespace machine
