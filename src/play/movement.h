// SPDX-License-Identifier: MIT
// Arrow-key steps and their glide: a step is checked and started by the
// special-key callback and carried out, an eighth of a cell per call, by the
// idle callback, which also notices when the ball stands on the goal.
#pragma once

#include "play/arrow_keys.h"

void special_key(int key, int x, int y);
void idle();

// The two calls that play makes and does not own: the game links GLUT and the
// shell's end of game, the tests link small doubles of exactly these.
extern "C" void glutPostRedisplay(void);
[[noreturn]] void finish_game(bool won);
