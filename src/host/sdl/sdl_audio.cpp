#include "host/sdl/sdl_audio.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>

#include "host/common/muted_standard_error.h"
#include "host/common/terminal_lines.h"

namespace host {

namespace {

// 50 ms between a sound's time and its first frame leaving the mixer.
constexpr std::uint64_t kLeadFrames = machine::kAudioRateHz / 20;
// About 23 ms a callback: few wake-ups, and well inside the lead.
constexpr Uint16 kDeviceBufferFrames = 1024;

// The ring is filled up to kFillFrames ahead of the device and fed again
// before it falls below kLowWaterFrames, more than a callback takes: few
// wakes of the program while a sound plays.
constexpr std::size_t kFillFrames = 4096;
constexpr std::size_t kLowWaterFrames = 1536;
constexpr std::size_t kRingSamples = 2 * kFillFrames;

void SDLCALL fillDevice(void* self, Uint8* stream, int byteCount) {
    static_cast<SdlAudio*>(self)->fill({reinterpret_cast<std::int16_t*>(stream), static_cast<std::size_t>(byteCount) / 2});
}

// The device rests this long after the last of its sound has left the mixer.
constexpr machine::Nanoseconds kQuietBeforeRest = machine::kNanosecondsPerSecond;

}  // namespace

// Sound placed while other sound plays lands behind what the ring already
// holds: the mixer's lead covers the ring as well, so that it is never placed
// before the frames already handed over.
SdlAudio::SdlAudio(bool quiet)
    : mixer_(kLeadFrames + kFillFrames), ring_(kRingSamples), scratch_(kRingSamples), quiet_(quiet) {
    bool started = false;
    {
        MutedStandardError muted(quiet_);
        started = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    }
    if (!started) {
        if (!quiet) writeTerminalLine(std::string("no sound: ") + SDL_GetError());
        return;
    }
    subsystemStarted_ = true;
    // Without a device at the start there is none to come back to.
    unavailable_ = !openDevice();
}

bool SdlAudio::openDevice() {
    SDL_AudioSpec wanted{};
    wanted.freq = machine::kAudioRateHz;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 2;
    wanted.samples = kDeviceBufferFrames;
    wanted.callback = &fillDevice;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    MutedStandardError muted(quiet_);
    // No changes allowed: SDL converts to whatever the device takes.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device_ == 0) {
        if (!reported_ && !quiet_) writeTerminalLine(std::string("no sound device: ") + SDL_GetError());
        reported_ = true;
        return false;
    }
    bufferFrames_ = obtained.samples;
    quietSince_.reset();
    SDL_PauseAudioDevice(device_, paused_ ? 1 : 0);
    return true;
}

void SdlAudio::setVolume(int percent) { mixer_.setVolume(percent); }

void SdlAudio::setPaused(bool paused) {
    paused_ = paused;
    if (device_ != 0) SDL_PauseAudioDevice(device_, paused ? 1 : 0);
}

void SdlAudio::rest(machine::Nanoseconds now) {
    if (device_ == 0 || paused_) return;
    const bool quiet = !feed() && ring_.size() == 0;
    if (!quiet) {
        quietSince_.reset();
        return;
    }
    if (!quietSince_) quietSince_ = now;
    if (now - *quietSince_ < kQuietBeforeRest) return;
    SDL_CloseAudioDevice(device_);
    device_ = 0;
}

SdlAudio::~SdlAudio() {
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    if (subsystemStarted_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::play(machine::Nanoseconds at, machine::Nanoseconds now, std::span<const std::int16_t> stereoFrames) {
    if (device_ == 0 && (!subsystemStarted_ || unavailable_ || !openDevice())) return;
    mixer_.place(at, now, stereoFrames);
    feed();
}

std::optional<machine::Nanoseconds> SdlAudio::feed() {
    // A paused device takes nothing: what it has is kept for later.
    if (device_ == 0 || paused_) return std::nullopt;
    const std::size_t filled = ring_.size() / 2;
    if (!mixer_.idle() && filled < kFillFrames) {
        const std::uint64_t frames = std::min<std::uint64_t>(kFillFrames - filled, mixer_.endFrame() - mixer_.readFrame());
        const std::span<std::int16_t> piece(scratch_.data(), static_cast<std::size_t>(frames) * 2);
        mixer_.read(piece);
        ring_.push(piece);
    }
    if (mixer_.idle()) return std::nullopt;
    const std::size_t ahead = ring_.size() / 2;
    const std::size_t spare = ahead > kLowWaterFrames ? ahead - kLowWaterFrames : 0;
    return static_cast<machine::Nanoseconds>(spare) * machine::kNanosecondsPerSecond / machine::kAudioRateHz;
}

bool SdlAudio::busy() {
    if (device_ == 0) return false;
    return feed().has_value() || ring_.size() > 0;
}

std::uint32_t SdlAudio::bufferMilliseconds() const {
    return static_cast<std::uint32_t>(bufferFrames_ * 1000 / machine::kAudioRateHz) + 1;
}

void SdlAudio::fill(std::span<std::int16_t> samples) {
    const std::size_t taken = ring_.pop(samples);
    std::fill(samples.begin() + static_cast<std::ptrdiff_t>(taken), samples.end(), std::int16_t{0});
}

}  // namespace host
