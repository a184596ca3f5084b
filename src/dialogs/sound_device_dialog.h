#pragma once
// The "Sound device" window: PC speaker, sound card or none, stored in the
// [sound] section of HomeDir + "tessarin.ini" through "tessarin.ins".
#include <string>

#include "shared/screens.h"

// Copies "tessarin.ini" (file 3) into "tessarin.ins" (file 4) up to its
// first "[sound]" line, then shows the window. Returns
// Screen::RestartConfirmation after a choice, or at once when the file has
// no "[sound]" line; Screen::SoundSettingsDialog for "Cancel" and Esc,
// leaving both files open for the next visit to close.
Screen SoundDeviceDialog();

// Finishes "tessarin.ins" with the value line and "[end sound]", then what
// followed the old section, closes both files, has the command interpreter
// copy "tessarin.ins" over "tessarin.ini" and clears the screen. Returns
// Screen::RestartConfirmation.
Screen SettingsRewrite(const std::string& valueLine);
