// SPDX-License-Identifier: MIT
// Density rule first, because it is five counts and refuses without a
// flood; connectivity second, a flood of the first region and a scan for
// any open cell it did not reach.
#include "maze/wall_placement.h"

#include <cstring>

#include "maze/game_state.h"

namespace {

bool walls_something_in(int32_t z, int32_t x)
{
    return count_walls_around(z, x) > 3 || count_walls_around(z + 1, x) > 3 ||
           count_walls_around(z - 1, x) > 3 || count_walls_around(z, x + 1) > 3 ||
           count_walls_around(z, x - 1) > 3;
}

// Column of the first open cell of `row` at or after `col`, or 0 for none.
int32_t next_open_in_row(int32_t row, int32_t col)
{
    const char* start = &work_maze[row][col];
    const void* hit = std::memchr(start, CELL_OPEN, static_cast<size_t>(LAST_INNER + 1 - col));
    return hit ? col + static_cast<int32_t>(static_cast<const char*>(hit) - start) : 0;
}

bool open_cells_form_one_region()
{
    bool flooded = false;
    for (int32_t row = FIRST_INNER; row <= LAST_INNER; ++row) {
        for (int32_t col = next_open_in_row(row, FIRST_INNER); col != 0;
             col = col < LAST_INNER ? next_open_in_row(row, col + 1) : 0) {
            if (flooded) return false;  // an open cell the first flood did not reach
            CellPos far_cell;
            int32_t far_distance;
            bfs_far_cell(row, col, far_cell, far_distance);
            flooded = true;
        }
    }
    return true;
}

}  // namespace

bool can_place_wall(CellPos cell)
{
    copy_maze_to_work();
    work_maze[cell.z][cell.x] = CELL_WALL;  // tentative: `maze` keeps the cell open
    if (walls_something_in(cell.z, cell.x)) return false;
    return open_cells_form_one_region();
}
