#pragma once
// The two event sounds, the start and the quit sound: which file each one
// is and how it is played on each SoundDevice. The start-up, the shutdown
// dialog and the sound settings dialog all play them through here.
#include <string>

enum class EventSound { Start, Quit };

// Who plays a sound. The start-up hands the start sound to the speaker
// player without its option and has the card play it while the screen is in
// text mode; the dialogs give the player the option and leave the screen as
// it is.
enum class PlayedFrom { StartUp, Dialog };

// HomeDir + "dat1.cfg" for the start sound, HomeDir + "dat2.cfg" for the
// quit sound: 8-bit WAV files despite their names.
std::string EventSoundFile(EventSound sound);

// The speaker player "pc" in HomeDir with the sound's file, and from a
// dialog its option: " /s:60" for the start sound, " /s:80" for the quit
// sound.
std::string SpeakerPlayerCommand(EventSound sound, PlayedFrom playedFrom);

// Plays the sound on SoundDevice and returns when it has finished: "1"
// through the speaker player, "2" through the sound card, any other value
// not at all.
void PlayOnSoundDevice(EventSound sound, PlayedFrom playedFrom);
