/*
 * Derives machine time from the steady clock less the pauses, and keeps the loudness. Volume and
 * mute changes go through one method that stores them, sets the device if there is one and shows a
 * notice. The settings hold without a device too.
 */
#include "host/sdl/pause_and_volume.h"

#include <algorithm>
#include <string>

#include "host/sdl/sdl_audio.h"
#include "host/sdl/window_keys.h"
#include "host/sdl/window_title.h"

namespace host {

PauseAndVolume::PauseAndVolume(WindowTitle& title) : title_(title), start_(std::chrono::steady_clock::now()) {}

machine::Nanoseconds PauseAndVolume::now() const {
    // During a pause the clock reads pausedAt_, so time stands still. Paused at 10 s and resumed
    // at 15 s, it gives 11 s at 16 s.
    const auto at = paused_ ? pausedAt_ : std::chrono::steady_clock::now();
    return static_cast<machine::Nanoseconds>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(at - start_ - pausedFor_).count());
}

void PauseAndVolume::useAudio(SdlAudio* audio, int volume, bool muted) {
    audio_ = audio;
    volume_ = std::clamp(volume, 0, 100);
    muted_ = muted;
    if (audio_) audio_->setVolume(effectiveVolume());
}

void PauseAndVolume::togglePause() {
    paused_ = !paused_;
    if (paused_) pausedAt_ = std::chrono::steady_clock::now();
    else pausedFor_ += std::chrono::steady_clock::now() - pausedAt_;
    if (audio_) audio_->setPaused(paused_);
    title_.setPaused(paused_);
}

// Mute leaves volume_ alone, so the old loudness returns; either volume key also unmutes.
void PauseAndVolume::toggleMute() { changeVolume(volume_, !muted_); }

void PauseAndVolume::volumeDown() { changeVolume(std::max(0, volume_ - kVolumeStep), false); }

void PauseAndVolume::volumeUp() { changeVolume(std::min(100, volume_ + kVolumeStep), false); }

void PauseAndVolume::changeVolume(int percent, bool muted) {
    volume_ = percent;
    muted_ = muted;
    if (audio_) audio_->setVolume(effectiveVolume());
    title_.notice(muted_ ? "sound off" : "volume " + std::to_string(volume_) + "%", now());
}

}  // namespace host
