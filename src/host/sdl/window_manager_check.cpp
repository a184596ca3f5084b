#include "host/sdl/window_manager_check.h"

#include <SDL.h>
#include <SDL_syswm.h>

#ifdef TESSARIN_HAVE_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace host {

bool hasWindowManager(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info)) return true;
#ifdef TESSARIN_HAVE_X11
    if (info.subsystem != SDL_SYSWM_X11) return true;
    // A window manager that follows the desktop conventions names a window
    // of its own on the root window, and sets the same property there.
    Display* display = info.info.x11.display;
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    auto supportingWindow = [&](Window on) -> Window {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        Window found = None;
        if (XGetWindowProperty(display, on, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) ==
                Success &&
            type == XA_WINDOW && format == 32 && count == 1 && data)
            found = *reinterpret_cast<Window*>(data);
        if (data) XFree(data);
        return found;
    };
    const Window wm = supportingWindow(DefaultRootWindow(display));
    return wm != None && supportingWindow(wm) == wm;
#else
    return info.subsystem != SDL_SYSWM_X11;
#endif
}

}  // namespace host
