/*
 * Turns an event sound into its file path and plays it the way SoundDevice selects. One table
 * entry per sound feeds both the speaker command and the card playback, so both name the same
 * file.
 */
#include "sound/event_sound.h"

#include "platform/dos_services.h"
#include "platform/machine_services.h"
#include "shared/shell_state.h"
#include "sound/dma_playback.h"

namespace {

struct EventSoundFiles {
    const char* file;
    const char* playerOption;
};

constexpr EventSoundFiles kStartSound = {"dat1.cfg", " /s:60"};
constexpr EventSoundFiles kQuitSound = {"dat2.cfg", " /s:80"};

const EventSoundFiles& FilesOf(EventSound sound) { return sound == EventSound::Start ? kStartSound : kQuitSound; }

}  // namespace

std::string EventSoundFile(EventSound sound) { return HomeDir + FilesOf(sound).file; }

std::string SpeakerPlayerCommand(EventSound sound, PlayedFrom playedFrom) {
    std::string command = HomeDir + "pc " + EventSoundFile(sound);
    if (playedFrom == PlayedFrom::Dialog) command += FilesOf(sound).playerOption;
    return command;
}

void PlayOnSoundDevice(EventSound sound, PlayedFrom playedFrom) {
    if (SoundDevice == "1") {
        RunCommand(SpeakerPlayerCommand(sound, playedFrom));
    } else if (SoundDevice == "2") {
        // Only a start-up play leaves graphics mode; the mode is set back before ApplySettings
        // paints the desktop colour, and a dialog's screen stays untouched.
        if (playedFrom == PlayedFrom::StartUp) SetScreenMode(ScreenMode::TextMode);
        PlayWave(EventSoundFile(sound));
        if (playedFrom == PlayedFrom::StartUp) SetScreenMode(ScreenMode::GraphicsMode);
    }
}
