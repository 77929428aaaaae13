// SPDX-License-Identifier: MIT
// The end of the game: the quit keys, and finish_game, which closes the
// window, prints the report, waits for a key on the console and exits; and
// the end that comes when the X display is lost in play.
// finish_game itself is declared with the step rules that call it.
#pragma once

#include <cstdint>
#include <cstdio>

#include "play/movement.h"

void keyboard(unsigned char key, int x, int y);

// One line naming the seed of the maze just played and the command that
// replays it, written to `err` so a test can hand it a buffer.
void print_replay_line(std::FILE* err, uint32_t seed);

// The game's end when the connection to its X display breaks before the
// report (during play, or while a message box waits): no report, since the
// game did not end, but a line that says why, the seed's line, and status 1.
[[noreturn]] void end_game_display_lost(const char* display_name);
