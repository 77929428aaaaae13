// SPDX-License-Identifier: MIT
// The whole state of one game: the maze grid, its scratch copy, the ball, the
// goal, the step animation, the counters, and the handles that drawing owns.
// Every subsystem reads and writes these directly; there are no accessors.
// Nothing here depends on OpenGL or GLUT, so the maze builds and tests alone.
#pragma once

#include <cstdint>

struct RgbImage;  // a loaded picture; defined by the image loader in src/render

constexpr int32_t MAZE_SIZE = 42;              // rows and columns, border included
constexpr int32_t FIRST_INNER = 1;             // first row and column inside the border
constexpr int32_t LAST_INNER = MAZE_SIZE - 2;  // last row and column inside the border
constexpr char CELL_WALL = 'x';
constexpr char CELL_OPEN = '.';
// Generation was tried at every size from 8 to 128, hundreds of seeds
// each; at 7 the random walls can outnumber what the wall rules admit, and
// the generator would never finish. Past 128 a row or column outgrows
// CellPos (search.h), whose own assert says so.
static_assert(MAZE_SIZE >= 8 && MAZE_SIZE <= 128, "the maze is 8 to 128 cells a side");

extern char maze[MAZE_SIZE][MAZE_SIZE];  // the maze, [row = Z][col = X]; fixed after generation
extern char work_maze[MAZE_SIZE][MAZE_SIZE];  // scratch grid of the wall test and the search
extern int32_t maze_cols;                     // X extent, MAZE_SIZE once generation has begun
extern int32_t maze_rows;                     // Z extent, MAZE_SIZE once generation has begun

extern int32_t player_x;       // column of the ball's cell; moved by one when a step completes
extern int32_t player_z;       // row of the ball's cell
extern int32_t goal_x;         // column of the goal cell, set by the generator
extern int32_t goal_z;         // row of the goal cell
extern int32_t step_x;         // ball's offset from its cell along X during a step, in eighths
extern int32_t step_z;         // ball's offset from its cell along Z during a step, in eighths
extern bool moving;            // true while a one-cell step is being animated
extern int32_t move_count;     // steps the player has started
extern int32_t shortest_path;  // breadth-first distance from the start to the goal
extern uint32_t maze_seed;     // the seed the maze was generated from, named at the end

extern int32_t main_window;     // GLUT identifier of the game window
extern uint32_t wall_texture;   // GL texture name of the walls; all bits set until uploaded
extern uint32_t floor_texture;  // GL texture name of the floor; all bits set until uploaded
extern RgbImage* wall_image;    // picture loaded from "1.bmp", kept for the whole run
extern RgbImage* floor_image;   // picture loaded from "2.bmp", kept for the whole run

// Walls among the cell and its four orthogonal neighbours, read from `maze`
// only; a neighbour outside the grid counts as no wall. Row first.
int32_t count_walls_around(int32_t row, int32_t col);

// Refreshes rows and columns 1 to 41 of `work_maze` from `maze`; row 0 and
// column 0 of the scratch grid are never written.
void copy_maze_to_work();
