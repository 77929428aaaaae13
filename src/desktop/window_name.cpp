// SPDX-License-Identifier: MIT
// _NET_WM_NAME as UTF-8. Needs: Xlib.
#include "desktop/window_name.h"

#include <cstring>

// Replaces any earlier name; `name` must be NUL-terminated and already UTF-8, since its bytes are
// passed on unconverted.
void set_utf8_window_name(Display* display, Window window, const char* name)
{
    // With format 8 the length counts bytes, terminator left out: "Kelvaron 2" gives 10.
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False),
                    XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(name),
                    static_cast<int>(std::strlen(name)));
}
