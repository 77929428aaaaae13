// SPDX-License-Identifier: MIT
// What the game's window tells window managers, docks and task switchers
// about itself, so they tie it to the installed desktop entry and icon.
#pragma once

// Makes sure the game's window carries its class (kelvaron / Kelvaron), its
// process id and machine, its UTF-8 name and its icon. Call it right after
// the window is created, with its GL context current. The properties are
// normally already there: they are set as GLUT binds the window's context,
// just before GLUT maps it, because many window managers read the class only
// when they first manage a window, and GLUT returns only once the window is
// mapped. This call is the fallback for a GLUT that binds in another order.
void name_game_window();
