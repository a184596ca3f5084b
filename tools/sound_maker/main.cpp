// sound-maker start|quit|dingdong|fanfare <out>: one of the demo drive's
// sounds (see chime.h), 8-bit unsigned mono WAV at 22050 Hz. The output
// depends on nothing but the arguments.
#include <iostream>
#include <string>
#include <vector>

#include "chime.h"
#include "host/common/wave_io.h"

int main(int argc, char** argv) {
    const auto samples = argc == 3 ? sound::makeTune(argv[1]) : std::nullopt;
    if (!samples) {
        std::cerr << "usage: sound-maker start|quit|dingdong|fanfare <out>\n";
        return 2;
    }
    const host::WaveFormat format{1, sound::kChimeRateHz, 8};
    if (!host::writeWaveFile(argv[2], format, std::string(samples->begin(), samples->end()))) {
        std::cerr << "sound-maker: cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
