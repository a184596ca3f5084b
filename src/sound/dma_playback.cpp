#include "sound/dma_playback.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/dos_services.h"
#include "platform/machine_services.h"
#include "shared/timing.h"
#include "sound/dma_port_set.h"
#include "sound/dsp_ports.h"
#include "sound/card_driver.h"
#include "sound/wave_file.h"

namespace {

enum DspCommand : std::int16_t {
    SingleCycleOutput = 0x14,
    SetTimeConstant = 0x40,
    SetHighSpeedLength = 0x48,
    HighSpeedOutput = 0x91,
    SpeakerOn = 0xD1,
    SpeakerOff = 0xD3,
};

// The mixer registers written, and their values.
constexpr std::uint8_t kMixerReset = 0x00;
constexpr std::uint8_t kMasterVolume = 0x22;
constexpr std::uint8_t kOutputControl = 0x0E;
constexpr std::uint8_t kFullVolume = 0xFF;
constexpr std::uint8_t kStereoOutput = 0x22;

// DMA mode: single transfer, address increment, no auto-initialisation,
// memory read towards the device; plus the channel within its controller.
constexpr std::uint8_t kSingleCycleReadMode = 0x48;
constexpr std::uint8_t kMaskOn = 0x04;

constexpr std::uint16_t kInterruptCommandPort = 0x20;
constexpr std::uint8_t kEndOfInterrupt = 0x20;

// The time constant T gives 1000000 / (256 - T) bytes a second.
constexpr double kTimeConstantBase = 256.0;
constexpr double kDspClockHz = 1000000.0;

std::uint8_t LowByte(std::int32_t value) { return static_cast<std::uint8_t>(value & 0xFF); }
std::uint8_t HighByte(std::int32_t value) { return static_cast<std::uint8_t>((value >> 8) & 0xFF); }

// 256 - 1000000 / (channels x sampleRate), before rounding.
double ExactTimeConstant(std::int16_t channels, std::int32_t sampleRate) {
    return kTimeConstantBase - kDspClockHz / (static_cast<double>(channels) * sampleRate);
}

std::int16_t TimeConstant(std::int16_t channels, std::int32_t sampleRate) {
    return ToInteger(ExactTimeConstant(channels, sampleRate));
}

void WriteMixer(std::uint8_t reg, std::uint8_t value) {
    PortWrite(CardPort(kMixerIndexPort), reg);
    PortWrite(CardPort(kMixerDataPort), value);
}

// DOS gives a binary file's end but not its length: the bytes held from
// 1-based position `first` on, at most `most`, found by halving.
std::int32_t BytesHeldFrom(std::int16_t fileNumber, std::int32_t first, std::int32_t most) {
    std::int64_t low = 0;  // known to be held
    std::int64_t high = std::min<std::int64_t>(most, std::numeric_limits<std::int32_t>::max() - first + 1);
    while (low < high) {
        const std::int64_t middle = low + (high - low + 1) / 2;
        SeekFile(fileNumber, static_cast<std::int32_t>(first + middle - 1));
        if (AtEndOfFile(fileNumber)) high = middle - 1;
        else low = middle;
    }
    return static_cast<std::int32_t>(low);
}

}  // namespace

bool IsPlayableWave(const WaveInfo& info) {
    if (!info.valid) return false;
    // A rate that gives no time constant the DSP can take (none at all, or
    // one outside 0 to 255) cannot be played.
    if (static_cast<double>(info.channels) * info.sampleRate <= 0) return false;
    const double t = std::nearbyint(ExactTimeConstant(info.channels, info.sampleRate));
    return t >= 0 && t <= 255;
}

RateRange PlayableRates(std::int16_t channels) {
    // The time constant grows with the rate: the card plays the stretch
    // where it is 0 to 255, whose ends are found by halving.
    auto constantAt = [channels](std::int64_t rateHz) {
        return std::nearbyint(ExactTimeConstant(channels, static_cast<std::int32_t>(rateHz)));
    };
    constexpr std::int64_t kHighestRate = std::numeric_limits<std::int32_t>::max();
    std::int64_t low = 1, high = kHighestRate;
    while (low < high) {
        const std::int64_t middle = low + (high - low) / 2;
        if (constantAt(middle) >= 0) high = middle;
        else low = middle + 1;
    }
    RateRange range;
    range.lowestHz = static_cast<std::int32_t>(low);
    high = kHighestRate;
    while (low < high) {
        const std::int64_t middle = low + (high - low + 1) / 2;
        if (constantAt(middle) <= 255) low = middle;
        else high = middle - 1;
    }
    range.highestHz = static_cast<std::int32_t>(low);
    return range;
}

void PlayWave(const std::string& path) {
    CheckSoundBlaster();
    const WaveInfo info = ReadWaveHeader(path);
    if (!IsPlayableWave(info)) {
        PrintText("Bad Wave File Format", LineEnd::Yes);
        EndProgramAfterFileFailure("Bad Wave File Format", path);
    }
    WriteDsp(SpeakerOn);

    const std::int16_t file = FreeFileNumber();
    OpenFile(path, file, FileMode::Binary);
    const std::int32_t firstSample = info.dataOffset + 1;
    // A data chunk longer than the file plays the bytes the file holds.
    std::int32_t remaining = BytesHeldFrom(file, firstSample, info.dataLength);
    SeekFile(file, firstSample);
    std::int16_t blockNumber = 0;
    while (remaining > 0) {
        // Only block 1 is told apart, so the count stops short of overflowing.
        if (blockNumber < std::numeric_limits<std::int16_t>::max()) ++blockNumber;
        const std::int32_t length = remaining > PlaybackBlockSize ? PlaybackBlockSize : remaining;
        remaining -= length;
        const std::string bytes = ReadBytes(file, static_cast<std::int16_t>(length));
        const MemoryAddress buffer = AllocateDmaBuffer(static_cast<std::int16_t>(length));
        CopyToMemory(buffer, bytes);
        PlayDmaBlock(buffer, static_cast<std::int16_t>(length), info.sampleRate, info.bytesPerSecond, info.channels,
                     blockNumber);
        FreeDmaBuffer(buffer);
    }
    PortWrite(kInterruptCommandPort, kEndOfInterrupt);
    CloseFile(file);
    WriteDsp(SpeakerOff);
}

void PlayDmaBlock(MemoryAddress buffer, std::int16_t length, std::int32_t sampleRate, std::int32_t bytesPerSecond,
                  std::int16_t channels, std::int16_t blockNumber) {
    const std::int32_t n = length - 1;
    const std::uint32_t address = (std::uint32_t{buffer.segment} * 16 + buffer.offset) & 0xFFFFF;
    const DmaPorts& ports = DmaPortSet[static_cast<std::size_t>(SbDmaChannel)];
    const auto k = static_cast<std::uint8_t>(SbDmaChannel % 4);

    PortWrite(ports.mask, kMaskOn + k);
    PortWrite(ports.clearFlipFlop, 0);
    PortWrite(ports.mode, kSingleCycleReadMode + k);
    PortWrite(ports.address, static_cast<std::uint8_t>(address & 0xFF));
    PortWrite(ports.address, static_cast<std::uint8_t>((address >> 8) & 0xFF));
    PortWrite(ports.page, static_cast<std::uint8_t>(address >> 16));
    PortWrite(ports.count, LowByte(n));
    PortWrite(ports.count, HighByte(n));
    PortWrite(ports.mask, k);

    const std::int16_t timeConstant = TimeConstant(channels, sampleRate);
    if (blockNumber == 1) {
        WriteDsp(SetTimeConstant);
        WriteDsp(timeConstant);
        WriteMixer(kMixerReset, 0x00);
        WriteMixer(kMasterVolume, kFullVolume);
        if (channels == 2) WriteMixer(kOutputControl, kStereoOutput);
    }

    // Clears a terminal count left from before, so that only this block's end is seen.
    PortRead(ports.status);
    if (bytesPerSecond > HighSpeedThreshold) {
        WriteDsp(SetHighSpeedLength);
        WriteDsp(LowByte(n));
        WriteDsp(HighByte(n));
        WriteDsp(HighSpeedOutput);
    } else {
        WriteDsp(SingleCycleOutput);
        WriteDsp(LowByte(n));
        WriteDsp(HighByte(n));
    }

    // A transfer that never ends (a BLASTER channel that is not the card's)
    // is given up on after the block's playing time and a margin.
    const float playingSeconds = static_cast<float>(length * (kTimeConstantBase - timeConstant) / kDspClockHz);
    const float start = SecondsSinceMidnight();
    while (!(PortRead(ports.status) & ports.terminalCountBit)) {
        if (SecondsSince(start) > playingSeconds + kCardMarginSeconds)
            EndWithCardMessage("SoundBlaster Card Not Responding!");
    }
    PortRead(CardPort(kDspReadStatusPort));
}
