#pragma once
// The program's icon, of the project's own making: the shell's desktop in
// miniature (title bar, link buttons, taskbar with Start and the clock) in
// the 16 colours of the display, 32 x 32 pixels. The window shows it, and
// the build writes it as the installed icon files.
#include "host/common/screen_render.h"

namespace host {

constexpr int kIconSize = 32;

// Every pixel of the picture `scale` x `scale` pixels large.
RgbImage programIcon(int scale = 1);

}  // namespace host
