#include "sdl_playback.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

namespace speaker {

namespace {
constexpr Uint64 kGraceMilliseconds = 2000;
constexpr Uint32 kPollMilliseconds = 10;
constexpr std::size_t kPieceFrames = 4096;
// A quarter of a second of stereo 16-bit sound.
constexpr Uint32 kQueuedBytes = kOutputRateHz / 4 * 4;

// Audio libraries below SDL write their own complaints to standard error
// when there is no device; the player is silent then, as if no sound were
// wanted. Standard error is held on /dev/null while the device is opened.
class QuietStandardError {
public:
    QuietStandardError() : saved_(dup(STDERR_FILENO)) {
        int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
        if (null >= 0) close(null);
    }
    ~QuietStandardError() {
        if (saved_ < 0) return;
        dup2(saved_, STDERR_FILENO);
        close(saved_);
    }
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

private:
    int saved_;
};

SDL_AudioDeviceID openDevice(int rateHz, SDL_AudioSpec& obtained) {
    QuietStandardError quiet;
    if (SDL_Init(SDL_INIT_AUDIO) != 0) return 0;
    SDL_AudioSpec wanted{};
    wanted.freq = rateHz;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 2;
    wanted.samples = 1024;
    // No changes allowed: SDL converts to whatever the device takes.
    SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device == 0) SDL_Quit();
    return device;
}

}  // namespace

void playThroughAudioDevice(StereoRender& render) {
    if (render.frameCount() == 0) return;
    SDL_AudioSpec obtained{};
    SDL_AudioDeviceID device = openDevice(kOutputRateHz, obtained);
    if (device == 0) return;
    const Uint64 durationMilliseconds = render.frameCount() * 1000 / kOutputRateHz;
    const Uint64 start = SDL_GetTicks64();
    const Uint64 deadline = start + durationMilliseconds + kGraceMilliseconds;
    SDL_PauseAudioDevice(device, 0);
    // The queue is kept short: a piece goes in whenever less than
    // kQueuedBytes wait in it.
    bool rendered = false;
    while (SDL_GetTicks64() < deadline) {
        while (!rendered && SDL_GetQueuedAudioSize(device) < kQueuedBytes) {
            std::span<const std::int16_t> piece = render.next(kPieceFrames);
            if (piece.empty()) {
                rendered = true;
                break;
            }
            SDL_QueueAudio(device, piece.data(), static_cast<Uint32>(piece.size_bytes()));
        }
        if (rendered && SDL_GetQueuedAudioSize(device) == 0) break;
        SDL_Delay(kPollMilliseconds);
    }
    // The queue is empty once the device has taken the last block; let that
    // block sound before the device closes.
    const Uint64 lastBlock = static_cast<Uint64>(obtained.samples) * 1000 / static_cast<Uint64>(std::max(obtained.freq, 1));
    const Uint64 now = SDL_GetTicks64();
    if (now < deadline) SDL_Delay(static_cast<Uint32>(std::min(lastBlock + kPollMilliseconds, deadline - now)));
    SDL_CloseAudioDevice(device);
    SDL_Quit();
}

}  // namespace speaker
