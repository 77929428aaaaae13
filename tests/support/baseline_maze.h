// SPDX-License-Identifier: MIT
// The plain version of maze generation that the benchmark measures the game
// against, and that the maze tests hold the game to: the same routines
// written the obvious way (2-D indexing, a branch per test, / and % to decode
// a queued cell, every scan cell by cell), on grids of its own, with the
// game's MAZE_SIZE. It draws from
// the game's random generator, so one seed gives both the same draws.
#pragma once

#include <cstdint>

#include "maze/game_state.h"

namespace baseline {

struct CellPos {
    int8_t x;  // column
    int8_t z;  // row
};
static_assert(MAZE_SIZE - 1 <= INT8_MAX, "a CellPos holds every row and column in int8_t");

extern char maze[MAZE_SIZE][MAZE_SIZE];
extern char work_maze[MAZE_SIZE][MAZE_SIZE];
extern int32_t player_x;
extern int32_t player_z;
extern int32_t goal_x;
extern int32_t goal_z;
extern int32_t shortest_path;

int32_t count_walls_around(int32_t row, int32_t col);
void copy_maze_to_work();
void bfs_far_cell(int32_t row, int32_t col, CellPos& far_cell, int32_t& far_distance);
bool can_place_wall(CellPos cell);

void lay_border_and_interior();
// Random walls until `count` stand; the game places two fifths of the
// interior, 640 at 42.
void place_random_walls(int32_t count);
void thin_walls();
void fill_open_cells();
void choose_start();
void choose_goal();

// Seeds the game's random generator and runs every phase, silently.
void generate_silent_maze_from_seed(uint32_t seed);

}  // namespace baseline
