#pragma once
// Plays the rendered sound on the default audio device, a piece at a time,
// and returns when it has sounded: at most its duration and two seconds
// later. Without an audio device it returns at once, silently.
#include "speaker_render.h"

namespace speaker {

void playThroughAudioDevice(StereoRender& render);

}  // namespace speaker
