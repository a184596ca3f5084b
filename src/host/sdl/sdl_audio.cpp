#include "host/sdl/sdl_audio.h"

#include <SDL.h>

#include <cstdio>

#include "host/common/muted_standard_error.h"

namespace host {

namespace {

// 50 ms between a sound's time and its first frame leaving the mixer.
constexpr std::uint64_t kLeadFrames = machine::kAudioRateHz / 20;
// About 23 ms a callback: few wake-ups, and well inside the lead.
constexpr Uint16 kDeviceBufferFrames = 1024;

// The device rests this long after the last of its sound has left the mixer.
constexpr machine::Nanoseconds kQuietBeforeRest = machine::kNanosecondsPerSecond;

}  // namespace

SdlAudio::SdlAudio(bool quiet) : mixer_(kLeadFrames), quiet_(quiet) {
    bool started = false;
    {
        MutedStandardError muted(quiet_);
        started = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    }
    if (!started) {
        if (!quiet) std::fprintf(stderr, "tessarin: no sound: %s\n", SDL_GetError());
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
    wanted.callback = &SdlAudio::fill;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    MutedStandardError muted(quiet_);
    // No changes allowed: SDL converts to whatever the device takes.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device_ == 0) {
        if (!reported_ && !quiet_) std::fprintf(stderr, "tessarin: no sound device: %s\n", SDL_GetError());
        reported_ = true;
        return false;
    }
    bufferFrames_ = obtained.samples;
    quietSince_.reset();
    SDL_PauseAudioDevice(device_, paused_ ? 1 : 0);
    return true;
}

void SdlAudio::setVolume(int percent) {
    if (device_ != 0) SDL_LockAudioDevice(device_);
    mixer_.setVolume(percent);
    if (device_ != 0) SDL_UnlockAudioDevice(device_);
}

void SdlAudio::setPaused(bool paused) {
    paused_ = paused;
    if (device_ != 0) SDL_PauseAudioDevice(device_, paused ? 1 : 0);
}

void SdlAudio::rest(machine::Nanoseconds now) {
    if (device_ == 0 || paused_) return;
    SDL_LockAudioDevice(device_);
    const bool quiet = mixer_.idle();
    SDL_UnlockAudioDevice(device_);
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
    SDL_LockAudioDevice(device_);
    mixer_.place(at, now, stereoFrames);
    SDL_UnlockAudioDevice(device_);
}

bool SdlAudio::busy() {
    if (device_ == 0) return false;
    SDL_LockAudioDevice(device_);
    const bool busy = !mixer_.idle();
    SDL_UnlockAudioDevice(device_);
    return busy;
}

std::uint32_t SdlAudio::bufferMilliseconds() const {
    return static_cast<std::uint32_t>(bufferFrames_ * 1000 / machine::kAudioRateHz) + 1;
}

void SDLCALL SdlAudio::fill(void* self, Uint8* stream, int byteCount) {
    // SDL holds the device lock around this call.
    auto* audio = static_cast<SdlAudio*>(self);
    audio->mixer_.read({reinterpret_cast<std::int16_t*>(stream), static_cast<std::size_t>(byteCount) / 2});
}

}  // namespace host
