// A sound file read by each of its readers: the shell's header reader and
// its playback on the emulated sound card, the hosts' WAV reader (whole and
// piece by piece), and the speaker player's reader and renderer.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "eight_bit_wave.h"
#include "fuzz_platform.h"
#include "host/common/wave_io.h"
#include "sound/dma_playback.h"
#include "sound/wave_file.h"
#include "speaker_render.h"

namespace {

void readPieceByPiece(const std::filesystem::path& file, std::string_view bytes) {
    host::WaveFileReader reader(file);
    const std::optional<host::WaveSound> whole = host::decodeWave(bytes);
    // Both readers follow one set of rules.
    if (reader.isOpen() != whole.has_value()) std::abort();
    std::string piece, all;
    while (reader.readFrames(7, piece)) all += piece;
    if (whole && all != whole->data) std::abort();
}

void renderForTheSpeaker(const std::filesystem::path& file) {
    std::string problem;
    std::unique_ptr<speaker::EightBitWave> wave = speaker::EightBitWave::open(file, problem);
    if (!wave) return;
    speaker::StereoRender render(*wave, 80);
    std::uint64_t frames = 0;
    for (auto piece = render.next(4096); !piece.empty(); piece = render.next(4096)) frames += piece.size() / 2;
    if (frames != render.frameCount()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Platform& p = fuzz::platformForRun();
    p.writeFile("TESSARIN/dat1.cfg", {data, size});
    const std::filesystem::path file = p.drive() / "TESSARIN" / "dat1.cfg";
    readPieceByPiece(file, {reinterpret_cast<const char*>(data), size});
    renderForTheSpeaker(file);
    try {
        p.startInput();
        ReadWaveHeader("C:\\TESSARIN\\dat1.cfg");
        PlayWave("C:\\TESSARIN\\dat1.cfg");
    } catch (const FatalFailure&) {
    } catch (const ProgramEnd&) {
    }
    return 0;
}
