// SPDX-License-Identifier: MIT
// The step rules. Keys are dropped, not queued, while a step is under way;
// the pace is one eighth of a cell per idle call, with no clock.
#include "play/movement.h"

#include "maze/game_state.h"

namespace {

constexpr int STEP_EIGHTHS = 8;

// Bound test first, so a cell past the grid's edge is never read.
bool step_allowed(const ArrowKey& arrow)
{
    const int x = player_x + arrow.step_x;
    const int z = player_z + arrow.step_z;
    return x >= 0 && x < maze_cols && z >= 0 && z < maze_rows && maze[z][x] != CELL_WALL;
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
    const ArrowKey* arrow = find_arrow_key(key);
    if (moving || !arrow || !step_allowed(*arrow)) return;
    step_x = arrow->step_x;
    step_z = arrow->step_z;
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
