// sound-maker start|quit <out>: the demo drive's start chime (rising) or quit
// chime (falling), 8-bit unsigned mono WAV at 22050 Hz. The output depends on
// nothing but the argument.
#include <iostream>
#include <string>
#include <vector>

#include "chime.h"
#include "host/common/wave_io.h"

int main(int argc, char** argv) {
    std::string which = argc == 3 ? argv[1] : "";
    if (which != "start" && which != "quit") {
        std::cerr << "usage: sound-maker start|quit <out>\n";
        return 2;
    }
    auto direction = which == "start" ? sound::ChimeDirection::Rising : sound::ChimeDirection::Falling;
    const std::vector<std::uint8_t> samples = sound::makeChime(direction);
    const host::WaveFormat format{1, sound::kChimeRateHz, 8};
    if (!host::writeWaveFile(argv[2], format, std::string(samples.begin(), samples.end()))) {
        std::cerr << "sound-maker: cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
