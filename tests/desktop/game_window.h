// SPDX-License-Identifier: MIT
// The game's window for the desktop's X tests: a GLUT window made as
// start-up makes it, named by the game's own code, its GL context current
// through every test of the program, made before the first and closed after
// the last (GLUT starts once per process).
#pragma once

#include <X11/Xlib.h>

// The window's X id; None if GLUT could not make it.
Window test_game_window();
