// The start and quit sounds: for the sound card, the header as
// ReadWaveHeader reads it and the card's check; for the speaker player, the
// player and what it accepts.
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>

#include "drive_check/checks.h"
#include "host/common/wave_io.h"
#include "platform/dos_services.h"

namespace drive_check {

namespace {

struct EventSound {
    const char* file;
    const char* when;  // when the shell plays it
};
constexpr EventSound kSounds[] = {
    {"dat1.cfg", "at start"},
    {"dat2.cfg", "when the shutdown dialog's choice is carried out"},
};

// The bytes of a file read front to back; past its end they are 0, as the
// shell's binary reads give them.
class ByteReader {
public:
    explicit ByteReader(std::string bytes) : bytes_(std::move(bytes)) {}
    std::string text(std::size_t count) {
        std::string taken;
        for (std::size_t i = 0; i < count; ++i) taken += byte();
        return UpperCase(taken);
    }
    std::uint32_t number(std::size_t count) {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < count; ++i) value |= static_cast<std::uint32_t>(static_cast<unsigned char>(byte())) << (8 * i);
        return value;
    }
    void skip(std::int64_t count) { position_ += count; }
    std::int64_t position() const { return position_; }

private:
    char byte() {
        const std::int64_t at = position_++;
        return at < static_cast<std::int64_t>(bytes_.size()) ? bytes_[static_cast<std::size_t>(at)] : '\0';
    }
    std::string bytes_;
    std::int64_t position_ = 0;
};

// Whether PlayWave plays the file: a header ReadWaveHeader takes and a rate
// that gives the DSP a time constant.
bool cardPlays(const std::string& bytes) {
    ByteReader in(bytes);
    const std::string riff = in.text(4);
    in.skip(4);
    const std::string wave = in.text(4);
    const std::string format = in.text(4);
    const auto formatSize = static_cast<std::int32_t>(in.number(4));
    in.skip(2);
    const auto channels = static_cast<std::int16_t>(in.number(2));
    const auto rate = static_cast<std::int32_t>(in.number(4));
    in.skip(6);
    const auto bits = static_cast<std::int16_t>(in.number(2));
    in.skip(std::max<std::int64_t>(0, std::int64_t{formatSize} - 16));
    std::string chunk = in.text(4);
    if (chunk == "FACT") {
        in.skip(8);
        chunk = in.text(4);
    }
    in.skip(4);
    if (in.position() > 32767) return false;
    if (riff != "RIFF" || wave != "WAVE" || chunk != "DATA" || format != "FMT " || bits != 8) return false;
    const double product = static_cast<double>(channels) * rate;
    if (product <= 0) return false;
    const double timeConstant = std::nearbyint(256.0 - 1000000.0 / product);
    return timeConstant >= 0 && timeConstant <= 255;
}

// Whether the speaker player plays the file: an 8-bit mono or stereo WAV.
bool speakerPlayerPlays(const std::string& bytes) {
    const std::optional<host::WaveSound> sound = host::decodeWave(bytes);
    if (!sound) return false;
    const host::WaveFormat& format = sound->format;
    return (format.channels == 1 || format.channels == 2) && format.bitsPerSample == 8 && format.rateHz > 0 &&
           format.rateHz <= 1'000'000;
}

std::string fileBytes(const std::filesystem::path& hostPath) {
    std::ifstream in(hostPath, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

constexpr const char* kSoundFix =
    "make it an 8-bit WAV file (sox IN.wav -b 8 -e unsigned-integer -r 11025 OUT), or copy it from the demo drive";

void checkCardSounds(Context& context, const std::string& homeDir, const SoundSetting& setting) {
    auto found = context.setup.environment.find("BLASTER");
    const std::optional<std::string> blaster =
        found == context.setup.environment.end() ? std::nullopt : std::optional(found->second);
    const std::string message = cardCheckMessage(blaster, context.setup.card);
    if (!message.empty()) {
        const std::string shown = blaster ? "BLASTER=\"" + *blaster + "\"" : std::string("no BLASTER variable");
        context.report(homeDir + "tessarin.ini", setting.line,
                       "the sound device is 2, the sound card, and with " + shown + " the card's check ends the shell "
                       "at start with \"" + message + "\"",
                       "set BLASTER to what the card is (" +
                           (context.setup.card.present ? machine::blasterValue(context.setup.card)
                                                       : std::string("this PC has none: --no-soundcard")) +
                           ") or leave it unset, or choose the speaker (1) or no sound (0)");
    }
    for (const EventSound& sound : kSounds) {
        const std::string dosPath = homeDir + sound.file;
        const platform::DosDrives::Resolved file = context.drives.resolve(dosPath);
        // A missing file reads as empty, and so as no WAV file.
        const std::string bytes = file.exists && !file.isDirectory ? fileBytes(file.hostPath) : std::string();
        if (cardPlays(bytes)) continue;
        context.report(dosPath, 0,
                       std::string(file.exists ? "the sound card cannot play this file" : "the sound file is missing") +
                           ": the shell ends " + sound.when + " with \"Bad Wave File Format\"",
                       kSoundFix);
    }
}

void checkSpeakerSounds(Context& context, const std::string& homeDir) {
    const std::string player = homeDir + "pc";
    if (!findProgram(context.drives, player, context.variable("PATH")).found) {
        context.report(player, 0,
                       "the speaker player is missing: no sound plays, and the screen shows \"Bad command or file "
                       "name\" instead",
                       "copy pc from the demo drive, or choose no sound (0) in tessarin.ini");
    }
    for (const EventSound& sound : kSounds) {
        const std::string dosPath = homeDir + sound.file;
        const platform::DosDrives::Resolved file = context.drives.resolve(dosPath);
        if (file.exists && !file.isDirectory && speakerPlayerPlays(fileBytes(file.hostPath))) continue;
        context.report(dosPath, 0,
                       std::string(file.exists ? "the speaker player cannot play this file"
                                               : "the sound file is missing") +
                           ": no sound plays " + sound.when + ", and the player's complaint shows on the screen",
                       kSoundFix);
    }
}

}  // namespace

void checkSounds(Context& context, const std::string& homeDir, const SoundSetting& setting) {
    if (setting.device == "2") checkCardSounds(context, homeDir, setting);
    if (setting.device == "1") checkSpeakerSounds(context, homeDir);
}

}  // namespace drive_check
