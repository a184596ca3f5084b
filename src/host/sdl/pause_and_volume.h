#pragma once
// The PC's clock and loudness as the window's keys set them. A pause stops
// machine time where it is (the time paused is left out of it) and the
// sound device with it; the volume keys and mute set the loudness that
// leaves the mixer. Each change shows in the window's title.
#include <chrono>

#include "machine/machine_time.h"

namespace host {

class SdlAudio;
class WindowTitle;

class PauseAndVolume {
public:
    // Machine time 0 is now.
    explicit PauseAndVolume(WindowTitle& title);

    // Machine time: since the start, the pauses left out.
    machine::Nanoseconds now() const;

    // The device the loudness and the pause hold for from now on (none:
    // silent), at `volume` percent (clamped to 0-100) and muted or not.
    void useAudio(SdlAudio* audio, int volume, bool muted);
    // The device is closed.
    void forgetAudio() { audio_ = nullptr; }

    bool paused() const { return paused_; }
    void togglePause();

    // The loudness that leaves the mixer now, 0 when muted.
    int effectiveVolume() const { return muted_ ? 0 : volume_; }
    void toggleMute();
    void volumeDown();
    void volumeUp();

private:
    void changeVolume(int percent, bool muted);

    WindowTitle& title_;
    SdlAudio* audio_ = nullptr;
    std::chrono::steady_clock::time_point start_;
    int volume_ = 100;
    bool muted_ = false;
    bool paused_ = false;
    std::chrono::steady_clock::time_point pausedAt_{};
    std::chrono::steady_clock::duration pausedFor_{};
};

}  // namespace host
