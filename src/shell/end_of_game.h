// SPDX-License-Identifier: MIT
// The end of the game: the quit keys, and finish_game, which closes the
// window, prints the report, waits for a key on the console and exits.
// finish_game itself is declared with the step rules that call it.
#pragma once

#include "play/movement.h"

void keyboard(unsigned char key, int x, int y);
