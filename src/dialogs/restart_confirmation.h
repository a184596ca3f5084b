#pragma once
// The "System settings" question that ends every change of the sound
// settings: they work only after a restart; restart now?
#include "shared/screens.h"

// Answered with the mouse only; keys typed meanwhile stay in the buffer.
// Returns Screen::StartUp for "Yes" (pointer hidden) and
// Screen::SoundSettingsDialog for "No".
Screen RestartConfirmation();
