#pragma once
// A Sound Blaster Pro compatible card: the DSP (reset handshake, read and
// write buffers, 8-bit single-cycle DMA output at normal and high speed,
// the speaker switch) and the mixer. It takes its bytes through its DMA
// channel at the rate the time constant gives, in machine time, and hands
// the samples, resampled to the sound bus, to the machine's audio.
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "machine/audio_out.h"
#include "machine/dma_controller.h"
#include "machine/interrupt_controller.h"
#include "machine/io_bus.h"
#include "machine/machine_time.h"
#include "machine/scheduler.h"

namespace machine {

struct SoundBlasterSettings {
    // Without a card nothing answers at its ports.
    bool present = true;
    std::uint16_t basePort = 0x220;
    // An 8-bit channel of the first DMA controller.
    int dmaChannel = 1;

    // The base ports and DMA channels the card's jumpers offer.
    static bool isBasePort(unsigned port);
    static bool isDmaChannel(int channel);
};

// The DOS BLASTER value that describes the card, "A220 I5 D1 T3"; empty
// when there is no card.
std::string blasterValue(const SoundBlasterSettings& settings);

class SoundBlaster {
public:
    using Clock = std::function<Nanoseconds()>;
    static constexpr int kIrqLine = 5;

    // `audio`: the machine's outlet, which the host attaches to after the machine is made.
    SoundBlaster(const SoundBlasterSettings& settings, IoBus& io, Scheduler& scheduler, DmaController& dma,
                 InterruptController& interrupts, Clock clock, AudioOut& audio);
    ~SoundBlaster();
    SoundBlaster(const SoundBlaster&) = delete;
    SoundBlaster& operator=(const SoundBlaster&) = delete;

    const SoundBlasterSettings& settings() const { return settings_; }

    // Bytes a second that the DSP takes for a time constant: 1000000 / (256 - T).
    static double byteRateHz(std::uint8_t timeConstant);

private:
    std::uint8_t readPort(std::uint16_t port);
    void writePort(std::uint16_t port, std::uint8_t value);
    void writeReset(std::uint8_t value);
    void writeDsp(std::uint8_t value);
    void runCommand();
    void resetMixer();
    void writeMixer(std::uint8_t value);

    enum class Speed { Normal, High };
    void startBlock(std::uint32_t lengthBytes, Speed speed);
    void stopBlock();
    // At `at` the DSP has taken `bytesDue` bytes of the block in all.
    void scheduleChunk(Nanoseconds at, std::uint32_t bytesDue);
    void takeChunk(Nanoseconds at, std::uint32_t bytesDue);
    // Playing time of `bytes` bytes at the block's rate.
    Nanoseconds nanosecondsFor(std::uint32_t bytes) const;
    // Hands the sound bus every output frame that the bytes taken so far
    // cover; `last` also plays out the final source frame.
    enum class Flush { Covered, Last };
    void emitFrames(Flush flush);

    SoundBlasterSettings settings_;
    Scheduler& scheduler_;
    DmaController& dma_;
    InterruptController& interrupts_;
    Clock clock_;
    AudioOut& audio_;

    // DSP.
    bool resetHigh_ = false;
    bool resetting_ = false;
    Scheduler::EventId resetEvent_ = 0;
    std::deque<std::uint8_t> readBuffer_;
    std::uint8_t lastRead_ = 0xFF;
    std::uint8_t command_ = 0;
    int argumentsLeft_ = 0;
    std::array<std::uint8_t, 2> arguments_{};
    int argumentCount_ = 0;
    std::uint8_t timeConstant_ = 131;  // about 8000 bytes a second
    std::uint16_t highSpeedLengthMinusOne_ = 0x07FF;
    bool speakerOn_ = false;

    // Mixer.
    std::uint8_t mixerIndex_ = 0;
    std::array<std::uint8_t, 256> mixer_{};

    // The block being played.
    struct Block {
        bool active = false;
        Speed speed = Speed::Normal;
        bool stereo = false;
        std::uint32_t lengthBytes = 0;
        std::uint32_t bytesTaken = 0;
        double byteRate = 0;
        std::uint32_t chunkBytes = 1;
        // Byte `runStartByte` plays at `runStart`; the bytes after it follow at the rate.
        Nanoseconds runStart = 0;
        std::uint32_t runStartByte = 0;
        bool stalled = false;
        std::uint64_t nextFrame = 0;  // the next output frame, counted on the machine clock
        Scheduler::EventId event = 0;
    } block_;
    std::vector<std::uint8_t> blockBytes_;
    std::vector<std::int16_t> frames_;
    // Last, so the ports are given back before the state they reach goes.
    PortClaim ports_;
};

}  // namespace machine
