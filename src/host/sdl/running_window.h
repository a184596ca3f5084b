#pragma once
// A second start on a drive that a running shell holds brings that shell's
// window to the front: the window is found by its process (_NET_WM_PID) on
// the X display, and the window manager is asked to activate it.
#include <string>

namespace host {

// Brings the window of process `pid` on $DISPLAY to the front; empty when it
// did, else why it could not ("no X display", "no window of process N").
std::string bringWindowToFront(long pid);

}  // namespace host
