// SPDX-License-Identifier: MIT
// The end of the game: the quit keys, and finish_game, which closes the
// window, prints the report, waits for a key on the console and exits.
// finish_game itself is declared with the step rules that call it.
#pragma once

#include <cstdint>
#include <cstdio>

#include "play/movement.h"

void keyboard(unsigned char key, int x, int y);

// One line naming the seed of the maze just played and the command that
// replays it, written to `err` so a test can hand it a buffer.
void print_replay_line(std::FILE* err, uint32_t seed);
