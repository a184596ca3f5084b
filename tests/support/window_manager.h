#pragma once
// A window manager (openbox) on a test's private X display.
#include <X11/Xlib.h>
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <vector>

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

// Whether `condition` holds within `limit`, asked every 20 ms (the window
// system answers in its own time).
bool within(std::chrono::seconds limit, const std::function<bool()>& condition);

// A window's 32-bit list property (a list of windows, a cardinal); empty
// when it has none of that type.
std::vector<unsigned long> windowProperties(Display* display, Window window, const char* name, Atom type);
// Its single value, 0 when it has none.
unsigned long windowProperty(Display* display, Window window, const char* name, Atom type);

}  // namespace test
