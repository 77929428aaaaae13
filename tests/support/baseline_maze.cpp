// SPDX-License-Identifier: MIT
// Straight transcription of the generator, kept deliberately naive: it is
// the yardstick for speed and the reference for what a seed must produce.
#include "baseline_maze.h"

#include "maze/random.h"

namespace baseline {

// The sizes the plain generator names, all from the game's MAZE_SIZE.
constexpr int32_t LAST = MAZE_SIZE - 1;        // the last row and column: the border
constexpr int32_t INNER_LAST = MAZE_SIZE - 2;  // the last row and column inside it
constexpr int32_t CODE_ROW = MAZE_SIZE - 1;    // a queued cell is row * CODE_ROW + column
// Enough room without a bounds check: a cell is marked as it is queued, so each inner cell enters
// at most once.
constexpr int32_t QUEUE_SIZE = CODE_ROW * CODE_ROW;
// Two fifths of the inner cells, rounded down: an inner side of 11 would give 242 / 5 = 48 walls.
constexpr int32_t RANDOM_WALLS = INNER_LAST * INNER_LAST * 2 / 5;

char maze[MAZE_SIZE][MAZE_SIZE];
char work_maze[MAZE_SIZE][MAZE_SIZE];
// In each position x is the column and z the row, so grids are indexed [z][x].
int32_t player_x = 0;
int32_t player_z = 0;
int32_t goal_x = 0;
int32_t goal_z = 0;
int32_t shortest_path = 0;

// Counts the cell itself along with its four neighbours, so the result runs from 0 to 5. It reads
// maze, never work_maze; the guards let it be asked about border cells too.
int32_t count_walls_around(int32_t row, int32_t col)
{
    int32_t walls = 0;
    if (maze[row][col] == 'x') walls = walls + 1;
    if (row < LAST) {
        if (maze[row + 1][col] == 'x') walls = walls + 1;
    }
    if (row > 0) {
        if (maze[row - 1][col] == 'x') walls = walls + 1;
    }
    if (col < LAST) {
        if (maze[row][col + 1] == 'x') walls = walls + 1;
    }
    if (col > 0) {
        if (maze[row][col - 1] == 'x') walls = walls + 1;
    }
    return walls;
}

// Row 0 and column 0 are left out because the search never steps below 1.
void copy_maze_to_work()
{
    for (int32_t r = 1; r <= LAST; r++)
        for (int32_t c = 1; c <= LAST; c++) work_maze[r][c] = maze[r][c];
}

// Floods the open region around an inner cell breadth first, using up work_maze as its visited
// marks, so a fresh copy is needed before a new search. Every call also takes one random draw.
void bfs_far_cell(int32_t row, int32_t col, CellPos& far_cell, int32_t& far_distance)
{
    int32_t cells[QUEUE_SIZE];
    int32_t distances[QUEUE_SIZE];
    int32_t read = 0;
    int32_t write = 0;

    cells[write] = row * CODE_ROW + col;
    distances[write] = 0;
    write = write + 1;
    // Marked when queued, not when read; otherwise two neighbours could queue the same cell twice.
    work_maze[row][col] = 'x';

    while (read != write) {
        const int32_t code = cells[read];
        const int32_t r = code / CODE_ROW;
        const int32_t k = code % CODE_ROW;
        const int32_t d = distances[read];
        if (k + 1 <= INNER_LAST) {
            if (work_maze[r][k + 1] == '.') {
                cells[write] = code + 1;
                distances[write] = d + 1;
                write = write + 1;
                work_maze[r][k + 1] = 'x';
            }
        }
        if (k - 1 >= 1) {
            if (work_maze[r][k - 1] == '.') {
                cells[write] = code - 1;
                distances[write] = d + 1;
                write = write + 1;
                work_maze[r][k - 1] = 'x';
            }
        }
        if (r + 1 <= INNER_LAST) {
            if (work_maze[r + 1][k] == '.') {
                cells[write] = code + CODE_ROW;
                distances[write] = d + 1;
                write = write + 1;
                work_maze[r + 1][k] = 'x';
            }
        }
        if (r - 1 >= 1) {
            if (work_maze[r - 1][k] == '.') {
                cells[write] = code - CODE_ROW;
                distances[write] = d + 1;
                write = write + 1;
                work_maze[r - 1][k] = 'x';
            }
        }
        read = read + 1;
    }

    // Cells are queued in order of distance, so the last five are among the farthest: with 40
    // queued and a remainder of 3, pick is 36. The draw comes before the small-region test, so it
    // is spent either way.
    int32_t pick = write - 1 - draw_random() % 5;
    if (write < 5) pick = 0;  // a region this small has no far cell: the start
    far_cell.x = static_cast<int8_t>(cells[pick] % CODE_ROW);
    far_cell.z = static_cast<int8_t>(cells[pick] / CODE_ROW);
    far_distance = distances[pick];
}

// Tries the wall in work_maze only; maze is left for the caller to change.
bool can_place_wall(CellPos cell)
{
    const int32_t z = cell.z;
    const int32_t x = cell.x;
    copy_maze_to_work();
    work_maze[z][x] = 'x';
    // These counts come from maze, where the candidate is still open. Four walls around it, or a
    // neighbour already counting four, refuse it before any random draw.
    if (count_walls_around(z, x) > 3) return false;
    if (count_walls_around(z + 1, x) > 3) return false;
    if (count_walls_around(z - 1, x) > 3) return false;
    if (count_walls_around(z, x + 1) > 3) return false;
    if (count_walls_around(z, x - 1) > 3) return false;

    int32_t regions = 0;
    for (int32_t r = 1; r <= INNER_LAST; r++) {
        for (int32_t c = 1; c <= INNER_LAST; c++) {
            if (work_maze[r][c] == '.') {
                // The first search has turned its whole region to 'x', so another '.' means the
                // wall would split the open cells.
                if (regions == 1) return false;
                CellPos far_cell;
                int32_t far_distance;
                // The far cell is ignored here; the call matters for its flood and for its draw,
                // which shifts all later random numbers.
                bfs_far_cell(r, c, far_cell, far_distance);
                regions = 1;
            }
        }
    }
    return true;
}

void lay_border_and_interior()
{
    for (int32_t r = 0; r < MAZE_SIZE; r++) {
        for (int32_t c = 0; c < MAZE_SIZE; c++) {
            if (c == 0 || c == LAST || r == 0 || r == LAST)
                maze[r][c] = 'x';
            else
                maze[r][c] = '.';
        }
    }
}

// Counts walls placed, not tries, so count must be attainable or the loop never ends.
void place_random_walls(int32_t count)
{
    int32_t placed = 0;
    while (placed < count) {
        CellPos cell;
        // Column is drawn before row; swapping them changes the maze a seed gives. The border
        // index LAST can come up, but is rejected as already a wall.
        cell.x = static_cast<int8_t>(draw_random() % LAST + 1);
        cell.z = static_cast<int8_t>(draw_random() % LAST + 1);
        if (maze[cell.z][cell.x] == '.') {
            if (can_place_wall(cell)) {
                maze[cell.z][cell.x] = 'x';
                placed = placed + 1;
            }
        }
    }
}

// The wall counts itself, so it opens when at least three neighbours are walls. Changes are made
// in place and affect the cells scanned after.
void thin_walls()
{
    for (int32_t r = 1; r <= INNER_LAST; r++)
        for (int32_t c = 1; c <= INNER_LAST; c++)
            if (maze[r][c] == 'x' && count_walls_around(r, c) > 3) maze[r][c] = '.';
}

void fill_open_cells()
{
    for (int32_t r = 1; r <= INNER_LAST; r++) {
        for (int32_t c = 1; c <= INNER_LAST; c++) {
            // At most one neighbouring wall: the middle of an open area.
            if (maze[r][c] == '.' && count_walls_around(r, c) < 2) {
                CellPos cell;
                cell.x = static_cast<int8_t>(c);
                cell.z = static_cast<int8_t>(r);
                if (can_place_wall(cell)) maze[r][c] = 'x';
            }
        }
    }
}

// Needs at least one open cell to finish. The same cell may fill several of the 11 places.
void choose_start()
{
    CellPos candidates[11];
    int32_t found = 0;
    while (found < 11) {
        CellPos cell;
        cell.x = static_cast<int8_t>(draw_random() % LAST + 1);
        cell.z = static_cast<int8_t>(draw_random() % LAST + 1);
        if (maze[cell.z][cell.x] == '.') {
            candidates[found] = cell;
            found = found + 1;
        }
    }
    const CellPos start = candidates[draw_random() % 11];
    player_x = start.x;
    player_z = start.z;
}

void choose_goal()
{
    CellPos goal;
    // Earlier searches left work_maze flooded, so it is copied again.
    copy_maze_to_work();
    bfs_far_cell(player_z, player_x, goal, shortest_path);
    goal_x = goal.x;
    goal_z = goal.z;
}

// The order is part of the result: every step works on the maze left by the one before and
// continues the same random sequence.
void generate_silent_maze_from_seed(uint32_t seed)
{
    seed_random(seed);
    lay_border_and_interior();
    place_random_walls(RANDOM_WALLS);
    thin_walls();
    fill_open_cells();
    choose_start();
    choose_goal();
}

}  // namespace baseline
