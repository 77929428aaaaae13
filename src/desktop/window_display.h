// SPDX-License-Identifier: MIT
// The X display the game's window is on, for what else the game shows there.
#pragma once

// Makes the game's window the owner of the loader's message boxes, on its
// display, wherever $DISPLAY or -display pointed. Needs the window's GL
// context current, as it is right after the window is created.
void show_message_boxes_on_window_display();
