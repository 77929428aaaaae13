// SPDX-License-Identifier: MIT
// The generator. Its random draws come in a fixed order (random walls, the
// one draw of every wall test past the density rule, start candidates, the
// start, the goal's flood), so a seed fixes the whole maze.
#include "maze/generate.h"

#include <cstdio>
#include <ctime>

#include "maze/game_state.h"
#include "maze/random.h"
#include "maze/search.h"
#include "maze/wall_placement.h"

namespace {

// R mod (MAZE_SIZE - 1) + 1 gives 1 to MAZE_SIZE - 1: the interior and, for
// the last, the bottom or right border.
constexpr int32_t COORD_MODULUS = MAZE_SIZE - 1;
constexpr int32_t INTERIOR_SIDE = LAST_INNER - FIRST_INNER + 1;
// Two fifths of the interior, 640 at 42; the wall rules stop admitting walls
// only at about 54 % of it, so the count is reached (game_state.h says at
// which sizes that was tried).
constexpr int32_t RANDOM_WALLS = INTERIOR_SIDE * INTERIOR_SIDE * 2 / 5;
constexpr int32_t START_CANDIDATES = 11;

CellPos draw_cell()
{
    CellPos cell;
    cell.x = static_cast<int8_t>(draw_random() % COORD_MODULUS + 1);  // column first
    cell.z = static_cast<int8_t>(draw_random() % COORD_MODULUS + 1);
    return cell;
}

}  // namespace

void lay_border_and_interior()
{
    for (int32_t row = 0; row < maze_rows; ++row)
        for (int32_t col = 0; col < maze_cols; ++col) {
            const bool border =
                col == 0 || col == maze_cols - 1 || row == 0 || row == maze_rows - 1;
            maze[row][col] = border ? CELL_WALL : CELL_OPEN;
        }
}

void place_random_walls()
{
    // No draw limit: the wall test keeps admitting walls well past 640.
    for (int32_t placed = 0; placed < RANDOM_WALLS;) {
        const CellPos cell = draw_cell();
        if (maze[cell.z][cell.x] == CELL_OPEN && can_place_wall(cell)) {
            maze[cell.z][cell.x] = CELL_WALL;
            ++placed;
        }
    }
}

void thin_walls()
{
    // In place, so a wall opened here already counts for the cells after it.
    for (int32_t row = FIRST_INNER; row <= LAST_INNER; ++row)
        for (int32_t col = FIRST_INNER; col <= LAST_INNER; ++col)
            if (maze[row][col] == CELL_WALL && count_walls_around(row, col) > 3)
                maze[row][col] = CELL_OPEN;
}

void fill_open_cells()
{
    for (int32_t row = FIRST_INNER; row <= LAST_INNER; ++row)
        for (int32_t col = FIRST_INNER; col <= LAST_INNER; ++col) {
            if (maze[row][col] != CELL_OPEN || count_walls_around(row, col) >= 2) continue;
            const CellPos cell{static_cast<int8_t>(col), static_cast<int8_t>(row)};
            if (can_place_wall(cell)) maze[row][col] = CELL_WALL;
        }
}

void choose_start()
{
    // Repeats are allowed: a cell drawn twice is twice as likely to be chosen.
    CellPos candidates[START_CANDIDATES];
    for (int32_t found = 0; found < START_CANDIDATES;) {
        const CellPos cell = draw_cell();
        if (maze[cell.z][cell.x] == CELL_OPEN) candidates[found++] = cell;
    }
    const CellPos start = candidates[draw_random() % START_CANDIDATES];
    player_x = start.x;
    player_z = start.z;
}

void choose_goal()
{
    CellPos goal;
    copy_maze_to_work();
    bfs_far_cell(player_z, player_x, goal, shortest_path);
    goal_x = goal.x;
    goal_z = goal.z;
}

void generate_silent_maze_from_seed(uint32_t seed)
{
    maze_cols = MAZE_SIZE;
    maze_rows = MAZE_SIZE;
    maze_seed = seed;
    seed_random(seed);
    lay_border_and_interior();
    place_random_walls();
    thin_walls();
    fill_open_cells();
    choose_start();
    choose_goal();
}

// Flushed at once: seen on the console before generation, even through a
// pipe. A line that did not get there is left for the caller to find in the
// stream's error state: the maze has no one to tell.
static void print_progress_line(const char* line)
{
    std::fputs(line, stdout);
    std::fflush(stdout);
}

void generate_maze()
{
    generate_announced_maze_from_seed(static_cast<uint32_t>(std::time(nullptr)));
}

void generate_announced_maze_from_seed(uint32_t seed)
{
    print_progress_line("Loading... Please Wait.\n");
    generate_silent_maze_from_seed(seed);
    print_progress_line("Loading complete.\n");
}
