#include "host/sdl/running_window.h"

#ifdef TESSARIN_HAVE_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <vector>
#endif

namespace host {

#ifdef TESSARIN_HAVE_X11
namespace {

// The 32-bit items of a property, none when it is not there.
std::vector<unsigned long> property(Display* display, Window window, Atom name, Atom type) {
    std::vector<unsigned long> items;
    Atom got = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, name, 0, 4096, False, type, &got, &format, &count, &after, &data) ==
            Success &&
        got == type && format == 32 && data) {
        const auto* values = reinterpret_cast<const unsigned long*>(data);
        items.assign(values, values + count);
    }
    if (data) XFree(data);
    return items;
}

// The windows the window manager lists, else (none runs) the root's children.
std::vector<Window> topWindows(Display* display, Window root) {
    std::vector<Window> windows;
    for (unsigned long listed : property(display, root, XInternAtom(display, "_NET_CLIENT_LIST", False), XA_WINDOW))
        windows.push_back(listed);
    if (!windows.empty()) return windows;
    Window rootReturn = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, root, &rootReturn, &parent, &children, &count) && children)
        windows.assign(children, children + count);
    if (children) XFree(children);
    return windows;
}

Window windowOf(Display* display, Window root, long pid) {
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    for (Window window : topWindows(display, root)) {
        const std::vector<unsigned long> owner = property(display, window, pidAtom, XA_CARDINAL);
        if (owner.size() == 1 && owner[0] == static_cast<unsigned long>(pid)) return window;
    }
    return None;
}

// A window manager activates (raises, focuses, shows on the current desktop)
// what it is asked to through the root window; without one the window is
// raised and given the keyboard directly.
void activate(Display* display, Window root, Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 1;  // asked by an application
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XMapRaised(display, window);
    XSync(display, False);
}

}  // namespace

std::string bringWindowToFront(long pid) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return "no X display to look on";
    const Window root = DefaultRootWindow(display);
    const Window window = windowOf(display, root, pid);
    if (window != None) activate(display, root, window);
    XCloseDisplay(display);
    return window == None ? "process " + std::to_string(pid) + " shows no window on this display" : std::string();
}
#else
std::string bringWindowToFront(long pid) {
    (void)pid;
    return "this build finds no windows of other programs";
}
#endif

}  // namespace host
