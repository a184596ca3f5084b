// pc <sound file> [/s:N]: plays an 8-bit WAV file and returns when it has
// been played. /s:N is the loudness in percent (default 100). With
// TESSARIN_SPEAKER_OUT set, the sound is written to that file instead, as a
// 16-bit stereo 44100 Hz WAV, for the shell to mix into its own audio.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <memory>
#include <new>
#include <string>

#include "eight_bit_wave.h"
#include "host/common/wave_io.h"
#include "sdl_playback.h"
#include "speaker_render.h"

namespace {

constexpr int kFullLoudness = 100;
constexpr std::size_t kPieceFrames = 4096;

int failWith(const std::string& message) {
    std::cerr << "pc: " << message << "\n";
    return 1;
}

// The N of /s:N: digits only; above 100 counts as 100.
bool parseLoudness(const std::string& digits, int& loudnessPercent) {
    if (digits.empty() || digits.size() > 6) return false;
    for (char c : digits)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    loudnessPercent = std::min(std::stoi(digits), kFullLoudness);
    return true;
}

// The rendered sound into the capture file, a piece at a time.
int writeCapture(speaker::StereoRender& render, const char* captureFile) {
    host::WaveFileWriter out(captureFile, {2, speaker::kOutputRateHz, 16});
    if (!out.isOpen()) return failWith(std::string("cannot write ") + captureFile);
    for (std::span<const std::int16_t> piece = render.next(kPieceFrames); !piece.empty() && out.good();
         piece = render.next(kPieceFrames))
        out.append(piece);
    if (!out.close()) return failWith(std::string("cannot write ") + captureFile);
    return 0;
}

int play(int argc, char** argv) {
    std::string soundFile;
    int loudnessPercent = kFullLoudness;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        // Host paths begin with '/' too: only "/s:" marks the option.
        if (argument.size() >= 3 && argument[0] == '/' && (argument[1] == 's' || argument[1] == 'S') &&
            argument[2] == ':') {
            if (!parseLoudness(argument.substr(3), loudnessPercent))
                return failWith("bad option " + argument + " (usage: pc <sound file> [/s:N], N from 0 to 100)");
        } else if (soundFile.empty()) {
            soundFile = argument;
        } else {
            return failWith("one sound file only (usage: pc <sound file> [/s:N])");
        }
    }
    if (soundFile.empty()) return failWith("usage: pc <sound file> [/s:N]");

    std::string problem;
    std::unique_ptr<speaker::EightBitWave> wave = speaker::EightBitWave::open(soundFile, problem);
    if (!wave) return failWith(problem);
    speaker::StereoRender render(*wave, loudnessPercent);

    const char* captureFile = std::getenv("TESSARIN_SPEAKER_OUT");
    if (captureFile && *captureFile) return writeCapture(render, captureFile);
    speaker::playThroughAudioDevice(render);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Whatever fails ends the player with one line; stdio, since nothing
    // here may need memory.
    try {
        return play(argc, argv);
    } catch (const std::bad_alloc&) {
        std::fputs("pc: Out of memory\n", stderr);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "pc: %s\n", failure.what());
    }
    return 1;
}
