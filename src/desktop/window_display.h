// SPDX-License-Identifier: MIT
// The X display the game's window is on: what else the game shows there,
// and what happens when it goes away.
#pragma once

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
