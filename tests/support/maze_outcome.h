// SPDX-License-Identifier: MIT
// What one generation leaves behind that anyone can see, in one record: the
// maze, the scratch grid, the start, the goal, the shortest path and the
// number the random generator gives next. The maze tests hold the game's
// outcome to the plain baseline's, seed by seed or through stored digests.
#pragma once

#include <cstdint>
#include <string>

#include "maze/game_state.h"

struct MazeOutcome {
    char maze[MAZE_SIZE][MAZE_SIZE];
    char work_maze[MAZE_SIZE]
                  [MAZE_SIZE];  // zeroed before generation, so the untouched border shows
    int32_t player_x;
    int32_t player_z;
    int32_t goal_x;
    int32_t goal_z;
    int32_t shortest_path;
    int32_t next_draw;  // the draw that would come after generation
};

// The plain baseline's outcome for one seed, and the game's.
MazeOutcome baseline_outcome(uint32_t seed);
MazeOutcome game_outcome(uint32_t seed);

// Every field in which `got` differs from `expected`, with both values (the
// grids drawn in full when `with_grids`), one per line; "" when none does.
std::string outcome_difference(const MazeOutcome& got, const MazeOutcome& expected,
                               bool with_grids);

// FNV-1a over a run of outcomes, field by field in the order above; start
// from DIGEST_START and add the outcomes of a block of seeds in turn.
constexpr uint64_t DIGEST_START = 14695981039346656037ull;
uint64_t add_to_digest(uint64_t digest, const MazeOutcome& outcome);

// The digest of the outcomes of `count` seeds from `first`, as `outcome_of`
// (baseline_outcome or game_outcome) gives them.
uint64_t digest_of_seeds(uint32_t first, uint32_t count, MazeOutcome (*outcome_of)(uint32_t));
