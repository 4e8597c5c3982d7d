#include "app/window/Title.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstring>
#include <initializer_list>

#ifdef SDL_VIDEO_DRIVER_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace surati::window {

namespace {
constexpr const char* kName = "სურათი";
}

void nameWindow(SDL_Window* window) {
    SDL_SetWindowTitle(window, kName);  // what every other video driver takes as it is
#ifdef SDL_VIDEO_DRIVER_X11
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    Display* display = info.info.x11.display;
    const ::Window xwindow = info.info.x11.window;
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    const auto* bytes = reinterpret_cast<const unsigned char*>(kName);
    const int length = static_cast<int>(std::strlen(kName));
    // The old names too: a window manager that reads only those would show
    // the bytes as Latin-1 otherwise.
    for (const char* property : {"_NET_WM_NAME", "_NET_WM_ICON_NAME", "WM_NAME", "WM_ICON_NAME"})
        XChangeProperty(display, xwindow, XInternAtom(display, property, False), utf8, 8,
                        PropModeReplace, bytes, length);
    XFlush(display);
#endif
}

}  // namespace surati::window
