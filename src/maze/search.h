// SPDX-License-Identifier: MIT
// Breadth-first flood of one open region of the scratch grid.
#pragma once

#include <cstdint>

#include "maze/game_state.h"

// A cell position inside the maze subsystem: column first, then row.
struct CellPos {
    int8_t x;  // column (X), 0 to MAZE_SIZE - 1
    int8_t z;  // row (Z), 0 to MAZE_SIZE - 1
};
static_assert(MAZE_SIZE - 1 <= INT8_MAX, "a CellPos holds every row and column in int8_t");

// Floods the open region of `work_maze` around (row, col), marking every cell
// it reaches with CELL_WALL, and picks one of the last five cells discovered
// (the farthest from the start) with one random draw. A region of fewer than
// five cells yields the start itself at distance 0.
void bfs_far_cell(int32_t row, int32_t col, CellPos& far_cell, int32_t& far_distance);

// Floods since the process began, the wall test's and the goal's (unsigned:
// it may wrap in a long benchmark). The maze tests bound generation's cost
// by it, without timing anything.
extern uint32_t bfs_floods;
