// The start and quit sounds: for the sound card, the header as
// ReadWaveHeader reads it and the card's check; for the speaker player, the
// player and what it accepts.
#include <cmath>
#include <cstdint>

#include "drive_check/checks.h"
#include "host/common/eight_bit_sound.h"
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

// A sound file opened in binary mode and read front to back with
// ReadBytes, as ReadWaveHeader reads it: past its end the bytes are 0, and a
// missing file reads as empty.
class ByteReader {
public:
    explicit ByteReader(const std::string& dosPath) : file_(FreeFileNumber()) {
        OpenFile(dosPath, file_, FileMode::Binary);
    }
    ~ByteReader() {
        try {
            CloseFile(file_);
        } catch (const FatalFailure&) {
            // Nothing was written that could be lost.
        }
    }
    ByteReader(const ByteReader&) = delete;
    ByteReader& operator=(const ByteReader&) = delete;

    std::string text(std::int16_t count) { return UpperCase(ReadBytes(file_, count)); }
    std::uint32_t number(std::int16_t count) {
        const std::string bytes = ReadBytes(file_, count);
        std::uint32_t value = 0;
        for (std::size_t i = bytes.size(); i-- > 0;) value = value << 8 | static_cast<unsigned char>(bytes[i]);
        return value;
    }
    void skip(std::int64_t count) {
        for (; count > 0; count -= 1024) ReadBytes(file_, static_cast<std::int16_t>(std::min<std::int64_t>(count, 1024)));
    }
    std::int64_t position() { return FilePosition(file_); }

private:
    std::int16_t file_;
};

// Whether PlayWave plays the file: a header ReadWaveHeader takes and a rate
// that gives the DSP a time constant.
bool cardPlays(const std::string& dosPath) {
    ByteReader in(dosPath);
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
    // A format body that would end the header past byte 32767 is refused.
    const std::int64_t extra = std::int64_t{formatSize} - 16;
    if (extra > 32767 - 36 - 8) return false;
    in.skip(extra);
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

// Why the speaker player refuses the file, as the player decides it; empty
// when it plays it.
std::string speakerPlayerProblem(const std::filesystem::path& hostPath) {
    const host::WaveFileReader reader(hostPath);
    return host::eightBitSoundProblem(reader);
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
        bool plays = false;
        try {
            plays = !file.isDirectory && cardPlays(dosPath);
        } catch (const FatalFailure&) {
            // The shell cannot read it either.
        }
        if (plays) continue;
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
        const std::string refused = file.exists && !file.isDirectory ? speakerPlayerProblem(file.hostPath)
                                                                     : std::string("is missing");
        if (refused.empty()) continue;
        context.report(dosPath, 0,
                       "the speaker player cannot play this file: it " + refused + ", so no sound plays " + sound.when +
                           ", and the player's complaint shows on the screen",
                       kSoundFix);
    }
}

}  // namespace

void checkSounds(Context& context, const std::string& homeDir, const SoundSetting& setting) {
    if (setting.device == "2") checkCardSounds(context, homeDir, setting);
    if (setting.device == "1") checkSpeakerSounds(context, homeDir);
}

}  // namespace drive_check
