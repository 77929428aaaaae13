// SPDX-License-Identifier: MIT
// The game's generator against the plain baseline kept beside the
// benchmark: whatever the game does to be fast, a seed must give the same
// maze, start, goal, path, scratch marks and random state as the baseline.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "baseline_maze.h"
#include "maze/game_state.h"
#include "maze/generate.h"
#include "maze/random.h"
#include "maze/search.h"
#include "maze/wall_placement.h"
#include "maze_helpers.h"

namespace {

constexpr uint32_t MATCHED_SEEDS = 300;

// Rows and columns 1 to 41 of the scratch grids: the part the routines
// write. Row 0 and column 0 are compared too, since neither may write them.
void expect_same_scratch(const char* what, uint32_t seed)
{
    for (int32_t row = 0; row < MAZE_SIZE; ++row)
        for (int32_t col = 0; col < MAZE_SIZE; ++col)
            ASSERT_EQ(work_maze[row][col], baseline::work_maze[row][col])
                << what << ": work_maze[" << row << "][" << col << "], seed " << seed;
}

TEST(BaselineMatch, GenerationGivesTheSameMazeStartGoalPathMarksAndDraws)
{
    for (uint32_t seed = 1; seed <= MATCHED_SEEDS; ++seed) {
        std::memset(work_maze, 0, sizeof work_maze);
        std::memset(baseline::work_maze, 0, sizeof baseline::work_maze);

        baseline::generate_maze_from_seed(seed);
        const int32_t baseline_next_draw = draw_random();
        generate_maze_from_seed(seed);
        const int32_t next_draw = draw_random();

        ASSERT_EQ(std::memcmp(maze, baseline::maze, sizeof maze), 0)
            << "seed " << seed << "\ngame:\n"
            << grid_text(maze) << "baseline:\n"
            << grid_text(baseline::maze);
        ASSERT_EQ(player_x, baseline::player_x) << "start column, seed " << seed;
        ASSERT_EQ(player_z, baseline::player_z) << "start row, seed " << seed;
        ASSERT_EQ(goal_x, baseline::goal_x) << "goal column, seed " << seed;
        ASSERT_EQ(goal_z, baseline::goal_z) << "goal row, seed " << seed;
        ASSERT_EQ(shortest_path, baseline::shortest_path) << "shortest path, seed " << seed;
        expect_same_scratch("after generation", seed);
        ASSERT_EQ(next_draw, baseline_next_draw) << "random state after generation, seed " << seed;
    }
}

TEST(BaselineMatch, EveryWallTestOfMidGenerationMazesAgrees)
{
    // Mazes with 0, 160, 320, 480 and 640 random walls standing; every open
    // interior cell is proposed to both versions from the same random state.
    std::memset(work_maze, 0, sizeof work_maze);
    std::memset(baseline::work_maze, 0, sizeof baseline::work_maze);
    for (const int32_t walls : {0, 160, 320, 480, 640}) {
        const uint32_t seed = 1000 + static_cast<uint32_t>(walls);
        seed_random(seed);
        baseline::lay_border_and_interior();
        baseline::place_random_walls(walls);
        std::memcpy(maze, baseline::maze, sizeof maze);
        for (int8_t z = 1; z <= 40; ++z)
            for (int8_t x = 1; x <= 40; ++x) {
                if (maze[z][x] != CELL_OPEN) continue;
                seed_random(seed + static_cast<uint32_t>(z * 41 + x));
                const bool expected = baseline::can_place_wall(baseline::CellPos{x, z});
                const int32_t baseline_next_draw = draw_random();
                seed_random(seed + static_cast<uint32_t>(z * 41 + x));
                const bool got = can_place_wall(CellPos{x, z});
                const int32_t next_draw = draw_random();

                ASSERT_EQ(got, expected)
                    << "cell (" << int{z} << ", " << int{x} << ") with " << walls << " walls";
                ASSERT_EQ(next_draw, baseline_next_draw)
                    << "draws of the test of (" << int{z} << ", " << int{x} << ") with " << walls
                    << " walls";
                ASSERT_EQ(std::memcmp(maze, baseline::maze, sizeof maze), 0)
                    << "the test changed maze";
                expect_same_scratch("after a wall test", seed);
                if (HasFatalFailure()) return;
            }
    }
}

TEST(BaselineMatch, SearchOnRandomScratchGridsAgrees)
{
    // Grids of every density, with border cells open and stray bytes that
    // are neither wall nor open, flooded by both versions.
    std::mt19937 random_grid(77);
    const char bytes[] = {CELL_WALL, CELL_OPEN, CELL_OPEN, '\0', 'q'};
    for (int trial = 0; trial < 2000; ++trial) {
        const double wall_share = (trial % 10) / 10.0;
        std::bernoulli_distribution wall(wall_share);
        for (int32_t row = 0; row < MAZE_SIZE; ++row)
            for (int32_t col = 0; col < MAZE_SIZE; ++col)
                work_maze[row][col] = wall(random_grid) ? CELL_WALL : bytes[random_grid() % 5];
        const int32_t row = static_cast<int32_t>(random_grid() % 40 + 1);
        const int32_t col = static_cast<int32_t>(random_grid() % 40 + 1);
        std::memcpy(baseline::work_maze, work_maze, sizeof work_maze);

        const uint32_t seed = static_cast<uint32_t>(trial);
        seed_random(seed);
        baseline::CellPos expected_cell{-1, -1};
        int32_t expected_distance = -1;
        baseline::bfs_far_cell(row, col, expected_cell, expected_distance);
        const int32_t baseline_next_draw = draw_random();
        seed_random(seed);
        CellPos got_cell{-1, -1};
        int32_t got_distance = -1;
        bfs_far_cell(row, col, got_cell, got_distance);
        const int32_t next_draw = draw_random();

        ASSERT_EQ(got_cell.x, expected_cell.x) << "pick column, trial " << trial;
        ASSERT_EQ(got_cell.z, expected_cell.z) << "pick row, trial " << trial;
        ASSERT_EQ(got_distance, expected_distance) << "pick distance, trial " << trial;
        ASSERT_EQ(next_draw, baseline_next_draw) << "draws, trial " << trial;
        expect_same_scratch("after a search", seed);
        if (HasFatalFailure()) return;
    }
}

}  // namespace
