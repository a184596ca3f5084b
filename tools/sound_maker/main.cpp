// sound-maker start|quit <out>: the demo drive's start chime (rising) or quit
// chime (falling), 8-bit unsigned mono WAV at 22050 Hz. The output depends on
// nothing but the argument.
#include <iostream>
#include <string>

#include "chime.h"
#include "mono_wave_file.h"

int main(int argc, char** argv) {
    std::string which = argc == 3 ? argv[1] : "";
    if (which != "start" && which != "quit") {
        std::cerr << "usage: sound-maker start|quit <out>\n";
        return 2;
    }
    auto direction = which == "start" ? sound::ChimeDirection::Rising : sound::ChimeDirection::Falling;
    if (!sound::writeMonoWave(argv[2], sound::makeChime(direction), sound::kChimeRateHz)) {
        std::cerr << "sound-maker: cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
