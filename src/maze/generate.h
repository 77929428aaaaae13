// SPDX-License-Identifier: MIT
// Maze generation: a walled border, random walls kept by the wall test, a
// thinning and a filling pass, then a random start and a far goal.
#pragma once

#include <cstdint>

// Prints the two progress lines around a generation seeded from the clock.
void generate_maze();

// The same, from the seed the player chose instead of the clock's.
void generate_announced_maze_from_seed(uint32_t seed);

// The errno of the first progress line that could not be written, 0 while
// both went out; the end of the game tells the player.
extern int progress_lines_error;

// The whole generation from a chosen seed, silent; the same seed always gives
// the same maze, start, goal and shortest path, in this version and every
// later one, since a seed is how players name a maze. Sets maze_seed.
void generate_silent_maze_from_seed(uint32_t seed);

// The phases in their order, for tests that look between them.
void lay_border_and_interior();
void place_random_walls();
void thin_walls();
void fill_open_cells();
void choose_start();
void choose_goal();
