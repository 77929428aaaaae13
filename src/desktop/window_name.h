// SPDX-License-Identifier: MIT
// A window's name as EWMH window managers, docks and task switchers read it
// first: _NET_WM_NAME, in UTF-8. Both of the game's own windows, its main
// window and the message box, are named through here.
#pragma once

#include <X11/Xlib.h>

void set_utf8_window_name(Display* display, Window window, const char* name);
