#pragma once
// What the scripted tests of the sound settings dialog, the device choice,
// the restart question and the sound name prompt share: a drive whose
// colours are all different, a speaker player that notes its command lines,
// short sounds for the card, and the places of the dialogs' controls.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "sound/wave_bytes.h"
#include "support/fixture_drive.h"
#include "support/png_reader.h"
#include "support/run_shell.h"
#include "support/screen_text.h"
#include "support/temp_folder.h"

namespace sound_dialogs {

namespace fs = std::filesystem;

// Every colour of the scheme different, so that each element shows whose
// colour it was drawn in.
struct Scheme {
    int desktop = 3, titleBar = 1, titleText = 14, buttonText = 4, face = 7, light = 15, shadow = 8, dialog = 2,
        dialogText = 0, boxFace = 11, boxLight = 13, boxShadow = 5;
};

inline std::string colourSection(const Scheme& s) {
    std::ostringstream text;
    text << "[colours]\r\n";
    for (int colour : {s.desktop, s.titleBar, s.titleText, s.buttonText, s.face, s.light, s.shadow, s.dialog,
                       s.dialogText, s.boxFace, s.boxLight, s.boxShadow})
        text << colour << "\r\n";
    text << "[end colours]\r\n";
    return text.str();
}

inline std::string soundSection(const std::string& device) { return "[sound]\r\n" + device + "\r\n[end sound]\r\n"; }

// The desktop is up about 4 s after the start (72 ticks of loading).
constexpr const char* kAfterStartUp = "wait 5\n";
constexpr const char* kOpenDialog = "key g\nwait 0.3\n";

// Dialog buttons, by their centres.
constexpr const char* kPlayStart = "click 385 85\n";
constexpr const char* kPlayQuit = "click 385 110\n";
constexpr const char* kChooseStart = "click 410 85\n";
constexpr const char* kChooseQuit = "click 410 110\n";
constexpr const char* kSoundDevice = "click 300 135\nwait 0.3\n";
constexpr const char* kOk = "click 225 160\nwait 0.3\n";
// The device choice.
constexpr const char* kSpeaker = "click 300 285\nwait 0.5\n";
constexpr const char* kCard = "click 300 310\nwait 0.5\n";
constexpr const char* kNone = "click 300 335\nwait 0.5\n";
constexpr const char* kCancel = "click 300 360\nwait 0.3\n";
// The restart question.
constexpr const char* kYes = "click 262 360\nwait 0.3\n";
constexpr const char* kNo = "click 487 360\nwait 0.3\n";

class SoundDialogs : public ::testing::Test {
protected:
    SoundDialogs() : driveFolder(test::makeMemoryFolder("sound-dialogs-drive")) {
        drive.readableFont = true;
        setDevice("0");
    }
    ~SoundDialogs() override { fs::remove_all(driveFolder); }

    void setDevice(const std::string& device) { drive.settings = colourSection(scheme) + soundSection(device); }

    // The speaker player is a script that notes its arguments in marks.txt
    // at the drive's root. The card gets 0.3 s of 440 Hz as the start sound
    // and 0.5 s of 880 Hz as the quit sound.
    test::ShellRun run(const std::string& script, std::vector<std::string> extra = {}) {
        writeDrive();
        return test::runShell(driveFolder, script, extra);
    }
    void writeDrive() {
        drive.writeTo(driveFolder);
        writeFile(home() / "dat1.cfg", startSound);
        writeFile(home() / "dat2.cfg", quitSound);
        const fs::path player = home() / "pc";
        std::ofstream(player) << "#!/bin/sh\necho \"pc $*\" >> \"$(dirname \"$0\")/../marks.txt\"\n";
        chmod(player.c_str(), 0755);
        for (const auto& [name, content] : extraFiles) writeFile(home() / name, content);
    }
    static void writeFile(const fs::path& path, const std::string& content) {
        std::ofstream(path, std::ios::binary) << content;
    }
    fs::path home() const { return driveFolder / "TESSARIN"; }
    std::string homeFile(const std::string& name) const { return test::readWholeFile(home() / name); }
    std::string marks() const { return test::readWholeFile(driveFolder / "marks.txt"); }
    // The speaker player's line for a file of the installation folder.
    std::string playerLine(const std::string& arguments) const {
        return "pc " + (home() / arguments).string() + "\n";
    }

    host::RgbImage shot(const test::ShellRun& r, const std::string& name) {
        auto image = test::readPng(r.folder / name);
        EXPECT_TRUE(image.has_value()) << name;
        return image.value_or(host::RgbImage{640, 480, std::vector<std::uint8_t>(640 * 480 * 3)});
    }

    bool onDesktop(const host::RgbImage& image) const {
        return test::paletteIndexAt(image, 300, 15) == scheme.face &&
               test::paletteIndexAt(image, 300, 300) == scheme.desktop;
    }
    bool inSettingsDialog(const host::RgbImage& image) const {
        return test::readDialogText(image, 180, 34, scheme.titleText, test::ColumnGap::Title) == "Sound settings" &&
               test::paletteIndexAt(image, 300, 15) == scheme.desktop;
    }
    // The title of the window over the lower part of the screen.
    std::string lowerTitle(const host::RgbImage& image) const {
        return test::readDialogText(image, 180, 234, scheme.titleText, test::ColumnGap::Title);
    }
    // The four icons' colour: 0 black, 12 busy; -1 when they differ.
    static int iconColour(const host::RgbImage& image) {
        const int colours[4] = {test::paletteIndexAt(image, 382, 85), test::paletteIndexAt(image, 382, 110),
                                test::paletteIndexAt(image, 410, 85), test::paletteIndexAt(image, 410, 110)};
        for (int c : colours)
            if (c != colours[0]) return -1;
        return colours[0];
    }
    // Whether the pointer shows at (x, y): the screenshot with the pointer
    // drawn differs there from the one without.
    static bool pointerShown(const host::RgbImage& plain, const host::RgbImage& withPointer, int x, int y) {
        for (int dy = 0; dy < 8; ++dy)
            for (int dx = 0; dx < 8; ++dx)
                if (test::paletteIndexAt(plain, x + dx, y + dy) != test::paletteIndexAt(withPointer, x + dx, y + dy))
                    return true;
        return false;
    }

    Scheme scheme;
    fs::path driveFolder;
    test::FixtureDrive drive;
    std::string startSound = test::waveFile({}, test::sineSamples(440, 11025, 0.3));
    std::string quitSound = test::waveFile({}, test::sineSamples(880, 11025, 0.5));
    std::vector<std::pair<std::string, std::string>> extraFiles;  // more files in the installation folder
};

// Stereo 16-bit frames of an --audio-out capture (44-byte header) that are
// not silent, between two times.
inline int loudFrames(const std::string& wav, double fromSeconds, double toSeconds) {
    int loud = 0;
    for (auto frame = static_cast<std::size_t>(fromSeconds * 44100);
         frame < static_cast<std::size_t>(toSeconds * 44100) && 44 + 4 * frame + 1 < wav.size(); ++frame)
        loud += wav[44 + 4 * frame] != 0 || wav[44 + 4 * frame + 1] != 0;
    return loud;
}

// The rising zero crossings a second of the left channel between two times:
// the pitch of a pure tone.
inline double pitchHz(const std::string& wav, double fromSeconds, double toSeconds) {
    auto left = [&](std::size_t frame) {
        return static_cast<std::int16_t>(static_cast<unsigned char>(wav[44 + 4 * frame]) |
                                         static_cast<unsigned char>(wav[44 + 4 * frame + 1]) << 8);
    };
    int rising = 0;
    for (auto frame = static_cast<std::size_t>(fromSeconds * 44100) + 1;
         frame < static_cast<std::size_t>(toSeconds * 44100) && 44 + 4 * frame + 3 < wav.size(); ++frame)
        rising += left(frame - 1) < 0 && left(frame) >= 0;
    return rising / (toSeconds - fromSeconds);
}

}  // namespace sound_dialogs
