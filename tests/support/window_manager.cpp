/*
 * Runs openbox as a child process for as long as a WindowManager lives, and offers helpers that
 * poll and read window properties. The child inherits the environment, so DISPLAY must name the
 * test's display before the object is made. Construction does not wait for openbox: call ready()
 * before relying on framed windows.
 */
#include "support/window_manager.h"

#include <X11/Xatom.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace test {

namespace {

using namespace std::chrono_literals;

bool announced(Display* display, Atom check) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const bool named = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                          &format, &count, &after, &data) == Success &&
                       count == 1;
    if (data) XFree(data);
    return named;
}

Window parentOf(Display* display, Window window) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count)) return 0;
    if (children) XFree(children);
    return parent;
}

}  // namespace

WindowManager::WindowManager() {
    process_ = fork();
    if (process_ == 0) {
        const int devNull = open("/dev/null", O_WRONLY);
        if (devNull >= 0) {
            dup2(devNull, STDOUT_FILENO);
            dup2(devNull, STDERR_FILENO);
        }
        execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
        // _exit skips the exit handlers and stream buffers copied from the test program. It is
        // reached only when openbox could not be started, and ready() then sees the child gone.
        _exit(127);
    }
}

WindowManager::~WindowManager() {
    if (process_ <= 0) return;
    kill(process_, SIGTERM);
    waitpid(process_, nullptr, 0);
}

bool WindowManager::ready(Display* display) {
    const Window root = DefaultRootWindow(display);
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    const Atom nudge = XInternAtom(display, "TESSARIN_TEST_NUDGE", False);
    const Window probe = XCreateSimpleWindow(display, root, 0, 0, 16, 16, 0, 0, 0);
    XMapWindow(display, probe);
    bool framed = false;
    // At most 200 attempts with 25 ms between them, so about 5 seconds in all.
    for (int attempt = 0; attempt < 200 && !framed; ++attempt) {
        // waitpid gives 0 while the child runs; any other answer ends the wait early instead of
        // using up all the attempts.
        if (process_ <= 0 || waitpid(process_, nullptr, WNOHANG) != 0) break;
        const unsigned char touch = static_cast<unsigned char>(attempt);
        XChangeProperty(display, root, nudge, XA_INTEGER, 8, PropModeReplace, &touch, 1);
        XSync(display, False);
        // A manager that frames a window puts it inside a window of its own, so the probe's parent
        // stops being the root.
        framed = announced(display, check) && parentOf(display, probe) != root;
        if (!framed) std::this_thread::sleep_for(25ms);
    }
    XDestroyWindow(display, probe);
    XDeleteProperty(display, root, nudge);
    XSync(display, False);
    return framed;
}

bool openboxInstalled() { return std::system("command -v openbox >/dev/null 2>&1") == 0; }

bool within(std::chrono::seconds limit, const std::function<bool()>& condition) {
    const auto giveUp = std::chrono::steady_clock::now() + limit;
    // The condition is asked before the clock is read, so it is tried at least once even with a
    // limit of zero, and once more after the last sleep.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > giveUp) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

std::vector<unsigned long> windowProperties(Display* display, Window window, const char* name, Atom type) {
    std::vector<unsigned long> items;
    Atom got = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // Reads at most 1024 items; a longer list is cut there. Xlib hands 32-bit items over as an
    // array of long, 8 bytes each on 64-bit Linux, hence the cast to unsigned long and not to a
    // 32-bit type.
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1024, False, type, &got, &format,
                           &count, &after, &data) == Success &&
        got == type && format == 32 && data)
        items.assign(reinterpret_cast<unsigned long*>(data), reinterpret_cast<unsigned long*>(data) + count);
    if (data) XFree(data);
    return items;
}

unsigned long windowProperty(Display* display, Window window, const char* name, Atom type) {
    const std::vector<unsigned long> items = windowProperties(display, window, name, type);
    // A list of several items also gives 0, and a stored 0 looks the same as a missing property.
    return items.size() == 1 ? items.front() : 0;
}

}  // namespace test
