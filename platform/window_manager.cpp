/*
 * Asks an X11 display whether a window manager is present and writes the legacy title there. On
 * Windows, and where SDL uses another video system, the first answers true and the second does
 * nothing. Both take the display afresh from SDL on each call, so nothing is kept between calls.
 */
#include "platform/window_manager.h"

#include <SDL.h>

#ifdef _WIN32

namespace mapedit {

// Windows' own window manager always runs, and SDL gives Windows the title in UTF-16.
bool WindowManagerRuns(SDL_Window*) {
    return true;
}

void SetLegacyWindowTitle(SDL_Window*, const char*) {}

} // namespace mapedit

#else

#include <SDL_syswm.h>
#include <X11/Xutil.h>

namespace mapedit {

bool WindowManagerRuns(SDL_Window* window) {
    SDL_SysWMinfo info;
    // SDL reads the version to learn which layout of info the caller was built with, so it is set
    // before the call.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
        return true;
    }
    Display* display = info.info.x11.display;
    // True asks for an existing atom only: None means nothing on this server has interned the
    // name, so no window manager can have set the property.
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) {
        return false;
    }
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False,
                                          XA_WINDOW, &type, &format, &items, &remaining, &data);
    // Success is also returned when the property is absent, so the type and count decide.
    const bool found = status == Success && type == XA_WINDOW && items == 1;
    if (data) {
        XFree(data);
    }
    return found;
}

void SetLegacyWindowTitle(SDL_Window* window, const char* utf8) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
        return;
    }
    Display* display = info.info.x11.display;
    XTextProperty property{};
    char* list[] = {const_cast<char*>(utf8)};
    // The standard style makes STRING of Latin-1 text and COMPOUND_TEXT of anything else.
    if (Xutf8TextListToTextProperty(display, list, 1, XStdICCTextStyle, &property) != Success) {
        return;
    }
    XSetWMName(display, info.info.x11.window, &property);
    XFree(property.value);
    XFlush(display);
}

} // namespace mapedit

#endif
