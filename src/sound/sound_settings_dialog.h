#pragma once
// The "Sound settings" dialog: play the start and the quit sound, type the
// name of a new one, choose the sound device, back to the desktop.
#include "shared/screens.h"
#include "sound/event_sound.h"

// Draws the dialog over a screen in the desktop colour and runs it. Returns
// Screen::ReturnToDesktop for " OK " and Esc, Screen::SoundDeviceDialog
// (pointer hidden) for "Sound device", Screen::RestartConfirmation after a
// confirmed sound name.
Screen SoundSettingsDialog();

// The six buttons, drawn with DrawMode 1 and hit-tested with DrawMode 0,
// then the two labels and the four icons, drawn every time.
void DrawSoundSettingsContents();

// Plays the sound on SoundDevice, the four icons light red meanwhile.
// Clears PressedButtonId before the sound starts.
void PlayEventSound(EventSound sound);
