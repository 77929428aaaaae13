// SPDX-License-Identifier: MIT
// The step rules. Keys are dropped, not queued, while a step is under way;
// the pace is one eighth of a cell per idle call, with no clock.
#include "play/movement.h"

#include "maze/game_state.h"

namespace {

constexpr int STEP_EIGHTHS = 8;

// Bound test first, so a cell past the grid's edge is never read.
bool step_allowed(int key)
{
    switch (key) {
    case KEY_LEFT: return player_x >= 1 && maze[player_z][player_x - 1] != CELL_WALL;
    case KEY_UP: return player_z >= 1 && maze[player_z - 1][player_x] != CELL_WALL;
    case KEY_RIGHT: return player_x < maze_cols - 1 && maze[player_z][player_x + 1] != CELL_WALL;
    case KEY_DOWN: return player_z < maze_rows - 1 && maze[player_z + 1][player_x] != CELL_WALL;
    default: return false;
    }
}

void advance_offset()
{
    if (step_x > 0)
        ++step_x;
    else if (step_z > 0)
        ++step_z;
    else if (step_x < 0)
        --step_x;
    else if (step_z < 0)
        --step_z;
}

void complete_step_if_done()
{
    if (step_x >= STEP_EIGHTHS || step_z >= STEP_EIGHTHS) {
        moving = false;
        if (step_x > 0) ++player_x;
        if (step_z > 0) ++player_z;
    } else if (step_x <= -STEP_EIGHTHS || step_z <= -STEP_EIGHTHS) {
        moving = false;
        if (step_x < 0) --player_x;
        if (step_z < 0) --player_z;
    } else {
        return;
    }
    step_x = 0;
    step_z = 0;
}

}  // namespace

void special_key(int key, int, int)
{
    if (moving || !step_allowed(key)) return;
    switch (key) {
    case KEY_LEFT: step_x -= 1; break;
    case KEY_UP: step_z -= 1; break;
    case KEY_RIGHT: step_x += 1; break;
    case KEY_DOWN: step_z += 1; break;
    default: return;  // step_allowed refused it already
    }
    ++move_count;
    moving = true;
}

void idle()
{
    // Tested before anything moves, on every call: a step that lands on the
    // goal ends the game on the call after it.
    if (player_x == goal_x && player_z == goal_z) finish_game(true);
    if (moving) {
        advance_offset();
        complete_step_if_done();
    }
    glutPostRedisplay();
}
