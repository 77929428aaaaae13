// SPDX-License-Identifier: MIT
// The wall-placement rule as the game defines it. The density rule comes
// first, because it is five counts and refuses without a flood; the
// connectivity rule asks whether the open cells stay one region. Wherever
// would_split_region knows that answer from the ring of eight around the
// proposed wall, it gives it without the flood, and the test still draws the
// flood's one number.
#include "maze/wall_placement.h"

#include <cstring>

#include "maze/game_state.h"
#include "maze/random.h"
#include "maze/region_split.h"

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

// The connectivity rule by the flood: the proposed wall goes into the scratch
// copy only, so `maze` keeps the cell open.
bool open_cells_stay_one_region(CellPos cell)
{
    copy_maze_to_work();
    work_maze[cell.z][cell.x] = CELL_WALL;
    return open_cells_form_one_region();
}

}  // namespace

bool can_place_wall(CellPos cell)
{
    if (walls_something_in(cell.z, cell.x)) return false;
    const SplitAnswer answer = would_split_region(cell);
    if (answer == SplitAnswer::unknown) return open_cells_stay_one_region(cell);
    draw_random();  // the one number that the rule's flood draws, accepted or not
    return answer == SplitAnswer::keeps_one_region;
}
