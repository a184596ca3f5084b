#pragma once
// A window manager (openbox) on a test's private X display.
#include <X11/Xlib.h>
#include <sys/types.h>

namespace test {

// Runs until the object goes.
class WindowManager {
public:
    WindowManager();
    ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    // Waits until it manages the display: it names itself on the root
    // window, then frames a probe window. The name alone is not enough: it
    // is there before the manager's event loop runs, which can then sleep
    // with a window's map request queued until another event comes, and a
    // window created then waits for its map for ever. Each attempt touches
    // a root property, an event that wakes it.
    bool ready(Display* display);

private:
    pid_t process_ = -1;
};

bool openboxInstalled();

}  // namespace test
