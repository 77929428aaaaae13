// SPDX-License-Identifier: MIT
// What the game's window tells window managers, docks and task switchers
// about itself, so they tie it to the installed desktop entry and icon, and
// the window its message boxes speak for.
#pragma once

// The window's title, which start-up gives glutCreateWindow and the window
// names itself by in UTF-8: written here alone.
constexpr const char GAME_WINDOW_TITLE[] = "Kelvaron 2";
// The size start-up asks GLUT for, before the window goes full screen: what
// a window manager that refuses full screen leaves, and the size -geometry
// cannot change.
constexpr int GAME_WINDOW_WIDTH = 800;
constexpr int GAME_WINDOW_HEIGHT = 600;

// Makes sure the game's window carries its class (kelvaron / Kelvaron), its
// process id and machine, its UTF-8 name and its icon. Call it right after
// the window is created, with its GL context current. The properties are
// normally already there: they are set as GLUT binds the window's context,
// just before GLUT maps it, because many window managers read the class only
// when they first manage a window, and GLUT returns only once the window is
// mapped. This call is the fallback for a GLUT that binds in another order.
void name_game_window();

// Makes the game's window the owner of the loader's message boxes, on its
// display, wherever $DISPLAY or -display pointed. Needs the window's GL
// context current, as it is right after the window is created.
void show_message_boxes_on_window_display();

// From now on a broken connection to an X server (the server gone, or the
// connection killed) calls `ending` with the display's name, in place of
// Xlib's own message and exit; `ending` ends the process and never returns.
// The message box takes its own connection's loss itself, and hands every
// other connection's here.
void end_game_when_display_lost(void (*ending)(const char* display_name));
