#pragma once
// Standard error held on /dev/null for as long as the object lives: the
// libraries below SDL (ALSA, PulseAudio, Wayland) write their complaints
// there directly, past SDL's own error reporting.
namespace host {

class MutedStandardError {
public:
    // `mute` false leaves standard error as it is.
    explicit MutedStandardError(bool mute = true);
    ~MutedStandardError();
    MutedStandardError(const MutedStandardError&) = delete;
    MutedStandardError& operator=(const MutedStandardError&) = delete;

private:
    int saved_ = -1;
};

}  // namespace host
