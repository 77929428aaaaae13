// SPDX-License-Identifier: MIT
// Maze generation: a walled border, random walls kept by the wall test, a
// thinning and a filling pass, then a random start and a far goal.
#pragma once

#include <cstdint>

// Prints the two progress lines around a generation seeded from the clock.
// Whether they were written shows in standard output's error state after it.
void generate_maze();

// The same, from the seed the player chose instead of the clock's.
void generate_announced_maze_from_seed(uint32_t seed);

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
