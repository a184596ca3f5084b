// sound-maker start|quit|dingdong|fanfare <out>: one of the demo drive's
// sounds (see chime.h), 8-bit unsigned mono WAV at 22050 Hz. The output
// depends on nothing but the arguments.
#include <iostream>
#include <string>

#include "chime.h"
#include "mono_wave_file.h"

int main(int argc, char** argv) {
    const auto samples = argc == 3 ? sound::makeTune(argv[1]) : std::nullopt;
    if (!samples) {
        std::cerr << "usage: sound-maker start|quit|dingdong|fanfare <out>\n";
        return 2;
    }
    if (!sound::writeMonoWave(argv[2], *samples, sound::kChimeRateHz)) {
        std::cerr << "sound-maker: cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
