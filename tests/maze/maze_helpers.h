// SPDX-License-Identifier: MIT
// Small tools for the maze tests: grids drawn from pictures, a breadth-first
// distance map of the tests' own, and a look at the random sequence.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "maze/game_state.h"

using Grid = char[MAZE_SIZE][MAZE_SIZE];
using DistanceMap = std::array<std::array<int32_t, MAZE_SIZE>, MAZE_SIZE>;

constexpr int32_t UNREACHED = -1;

// `maze` with its walled border and an open interior, as generation lays it;
// sets the two extents as generation does.
void lay_open_maze();

// Copies the picture's rows into the grid with its top left character at
// (top, left); a space leaves the cell under it as it was.
void draw_picture(Grid& grid, int32_t top, int32_t left, const std::vector<const char*>& rows);

// Breadth-first distances from (row, col) over CELL_OPEN cells of rows and
// columns 1 to 40, written without the game's code; UNREACHED elsewhere.
DistanceMap distances_from(const Grid& grid, int32_t row, int32_t col);

// The number that a freshly seeded generator yields after `skipped` draws:
// compared with the next real draw, it tells how many draws a call took.
int32_t draw_after(uint32_t seed, int32_t skipped);

// Number of interior cells (rows and columns 1 to 40) that hold `cell`.
int32_t count_interior(const Grid& grid, char cell);

// The grid as text, one line per row, for failure messages.
std::string grid_text(const Grid& grid);
