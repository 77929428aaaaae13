// SPDX-License-Identifier: MIT
// Storage of the game state and the two grid routines of generation.
#include "maze/game_state.h"

#include <cstring>

char maze[MAZE_SIZE][MAZE_SIZE];
char work_maze[MAZE_SIZE][MAZE_SIZE];
int32_t maze_cols = 0;
int32_t maze_rows = 0;

int32_t player_x = 0;
int32_t player_z = 0;
int32_t goal_x = 0;
int32_t goal_z = 0;
int32_t step_x = 0;
int32_t step_z = 0;
bool moving = false;
int32_t move_count = 0;
int32_t shortest_path = 0;
uint32_t maze_seed = 0;

int32_t main_window = 0;
uint32_t wall_texture = UINT32_MAX;
uint32_t floor_texture = UINT32_MAX;
RgbImage* wall_image = nullptr;
RgbImage* floor_image = nullptr;

int32_t count_walls_around(int32_t row, int32_t col)
{
    // The bounds are the fixed grid edges, not maze_rows/maze_cols: callers
    // pass border cells too, and nothing past the grid may be read.
    int32_t walls = maze[row][col] == CELL_WALL;
    if (row < MAZE_SIZE - 1) walls += maze[row + 1][col] == CELL_WALL;
    if (row > 0) walls += maze[row - 1][col] == CELL_WALL;
    if (col < MAZE_SIZE - 1) walls += maze[row][col + 1] == CELL_WALL;
    if (col > 0) walls += maze[row][col - 1] == CELL_WALL;
    return walls;
}

void copy_maze_to_work()
{
    // Row by row, so that column 0 of the scratch grid stays untouched.
    for (int row = 1; row < MAZE_SIZE; ++row)
        std::memcpy(&work_maze[row][1], &maze[row][1], MAZE_SIZE - 1);
}
