#pragma once
// The panel over the sound settings dialog in which the user types the name
// of a new start or quit sound and confirms it with Yes, No or Cancel.
#include "sound/event_sound.h"

enum class PromptOutcome { Cancelled, Confirmed };

// Asks for the name until the answer is Y or C (n, N and anything else ask
// again). A confirmed name N of the WAV file HomeDir + N + ".WAV", found in
// any case, replaces the sound's file before the prompt returns Confirmed;
// a name whose file is missing or not an 8-bit WAV file the card can play
// changes nothing: the panel says so, waits for a key and asks again. An
// empty name changes nothing and is confirmed. Cancelled: the panel's area
// is painted in the desktop colour.
PromptOutcome SoundFilePrompt(EventSound sound);
