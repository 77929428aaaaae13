// SPDX-License-Identifier: MIT
// Whole generations over many seeds, checked between the phases: the wall
// count, the thinning, one open region, the start, the goal and the path.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "maze/game_state.h"
#include "maze/generate.h"
#include "maze/random.h"
#include "maze/region_split.h"
#include "maze/search.h"
#include "maze_helpers.h"

namespace {

// Runs the maze generation phase by phase for seeds 1 to 1000, then runs it whole to compare one
// seed's result with another's. The phases pass their work on through shared globals (the grid,
// its extents, the start, the goal and the shortest path), so they must run in order and each
// generation overwrites the last. check_one_seed therefore asserts between the phases, while the
// later tests copy the globals into an Outcome before generating again. The last test covers the
// printed progress lines and the extents.
constexpr uint32_t SEED_COUNT = 1000;

bool interior(int32_t row, int32_t col)
{
    return row >= 1 && row <= 40 && col >= 1 && col <= 40;
}

// Border all walls, every other byte a wall or open.
void expect_well_formed(uint32_t seed)
{
    for (int32_t row = 0; row < MAZE_SIZE; ++row)
        for (int32_t col = 0; col < MAZE_SIZE; ++col) {
            const char cell = maze[row][col];
            if (!interior(row, col)) {
                ASSERT_EQ(cell, CELL_WALL)
                    << "border (" << row << ", " << col << "), seed " << seed;
            } else {
                ASSERT_TRUE(cell == CELL_WALL || cell == CELL_OPEN)
                    << "byte " << int{cell} << " at (" << row << ", " << col << "), seed " << seed;
            }
        }
}

// The count includes the wall itself, so it runs from 1 to 5. A limit of 4 leaves each interior
// wall at least one side that is not a wall, and a limit of 3 leaves at least two.
void expect_no_wall_closed_in_beyond(int32_t most, const char* phase, uint32_t seed)
{
    for (int32_t row = 1; row <= 40; ++row)
        for (int32_t col = 1; col <= 40; ++col)
            if (maze[row][col] == CELL_WALL) {
                ASSERT_LE(count_walls_around(row, col), most)
                    << "wall (" << row << ", " << col << ") after " << phase << ", seed " << seed;
            }
}

struct Totals {
    double open = 0;
    double walls = 0;
    double path = 0;
};

void check_one_seed(uint32_t seed, Totals& totals)
{
    // The phases are called directly here, so the test sets the extents itself before the first
    // one.
    maze_cols = maze_rows = MAZE_SIZE;
    seed_random(seed);
    lay_border_and_interior();
    place_random_walls();
    // 640 of the 40 x 40 = 1600 interior cells, or 40 percent. The count must be taken before
    // thinning, which may change it.
    ASSERT_EQ(count_interior(maze, CELL_WALL), 640)
        << "interior walls after the random walls, seed " << seed;
    expect_no_wall_closed_in_beyond(4, "the random walls", seed);

    thin_walls();
    expect_no_wall_closed_in_beyond(3, "thinning", seed);

    fill_open_cells();
    choose_start();
    choose_goal();
    // Checked only after the start and goal are chosen, so a mark left in the grid by either
    // choice would fail here too.
    expect_well_formed(seed);

    // The range checks come before the cell checks because the latter use these values as indexes
    // into the maze. z is the row and x the column.
    ASSERT_TRUE(interior(player_z, player_x))
        << "start (" << player_z << ", " << player_x << "), seed " << seed;
    ASSERT_TRUE(interior(goal_z, goal_x))
        << "goal (" << goal_z << ", " << goal_x << "), seed " << seed;
    ASSERT_EQ(maze[player_z][player_x], CELL_OPEN) << "start cell, seed " << seed;
    ASSERT_EQ(maze[goal_z][goal_x], CELL_OPEN) << "goal cell, seed " << seed;
    ASSERT_FALSE(player_x == goal_x && player_z == goal_z) << "goal on the start, seed " << seed;

    const DistanceMap distance = distances_from(maze, player_z, player_x);
    // The start has distance 0, which differs from UNREACHED, so it counts itself. Equal totals
    // mean that no open cell lies outside the start's region.
    int32_t reached = 0;
    for (int32_t row = 1; row <= 40; ++row)
        for (int32_t col = 1; col <= 40; ++col) reached += distance[row][col] != UNREACHED;
    const int32_t open = count_interior(maze, CELL_OPEN);
    ASSERT_EQ(reached, open) << "open cells reached from the start, seed " << seed;
    // Both sides count steps, not cells: a goal right beside the start gives 1.
    ASSERT_EQ(shortest_path, distance[goal_z][goal_x])
        << "shortest path against our own search, seed " << seed;

    totals.open += open;
    totals.walls += count_interior(maze, CELL_WALL);
    totals.path += shortest_path;
}

TEST(GenerateMaze, ManySeedsGivePlayableMazes)
{
    Totals totals;
    for (uint32_t seed = 1; seed <= SEED_COUNT; ++seed) {
        check_one_seed(seed, totals);
        // A failed ASSERT leaves only the function it stands in, so the loop has to ask. Stopping
        // at the first bad seed also skips the means, which would cover too few seeds.
        if (HasFatalFailure()) return;
    }
    // Each interior cell is either open or a wall, so the first two means add up to 1600.
    const double open = totals.open / SEED_COUNT;
    const double walls = totals.walls / SEED_COUNT;
    const double path = totals.path / SEED_COUNT;
    std::printf(
        "over %u seeds: mean open cells %.1f, mean interior walls %.1f, mean shortest path %.1f\n",
        SEED_COUNT, open, walls, path);
    RecordProperty("mean_open_cells", std::to_string(open));
    RecordProperty("mean_interior_walls", std::to_string(walls));
    RecordProperty("mean_shortest_path", std::to_string(path));
}

// A copy of the globals that one generation leaves behind, which the next generation cannot
// change.
struct Outcome {
    Grid maze;
    int32_t player_x, player_z, goal_x, goal_z, shortest_path;
};

Outcome generate_and_keep(uint32_t seed)
{
    generate_silent_maze_from_seed(seed);
    // The values must follow the order of the fields: they share one type, so a swapped pair would
    // still compile. The array starts zeroed and is filled by the memcpy, as an array cannot be
    // initialised from another.
    Outcome outcome{{}, player_x, player_z, goal_x, goal_z, shortest_path};
    std::memcpy(outcome.maze, maze, sizeof maze);
    return outcome;
}

// EXPECT rather than ASSERT, so one run reports every part that differs.
void expect_same(const Outcome& a, const Outcome& b, const char* what, uint32_t seed)
{
    EXPECT_EQ(std::memcmp(a.maze, b.maze, sizeof a.maze), 0)
        << what << ": mazes differ, seed " << seed;
    EXPECT_EQ(a.player_x, b.player_x) << what << ": start column, seed " << seed;
    EXPECT_EQ(a.player_z, b.player_z) << what << ": start row, seed " << seed;
    EXPECT_EQ(a.goal_x, b.goal_x) << what << ": goal column, seed " << seed;
    EXPECT_EQ(a.goal_z, b.goal_z) << what << ": goal row, seed " << seed;
    EXPECT_EQ(a.shortest_path, b.shortest_path) << what << ": shortest path, seed " << seed;
}

TEST(GenerateMaze, SameSeedSameMazeStartGoalAndPath)
{
    for (const uint32_t seed : {0u, 1u, 12345u, 1700000000u, 4294967295u}) {
        const Outcome first = generate_and_keep(seed);
        // For the largest seed the unsigned sum wraps round to 0.
        generate_and_keep(seed + 1);  // whatever came before must not matter
        const Outcome again = generate_and_keep(seed);
        expect_same(first, again, "the same seed twice", seed);
    }
}

// The generator's draws read bits 16-30 of its state, which the top bit of
// the seed never reaches; the help and the manual page say so.
TEST(GenerateMaze, SeedsHalfTheRangeApartGiveTheSameMaze)
{
    // Each seed is below 2^31, so adding 2^31 cannot wrap: 2147483647 becomes 4294967295.
    for (const uint32_t seed : {0u, 1767225600u % 2147483648u, 2147483647u}) {
        const Outcome low = generate_and_keep(seed);
        const Outcome high = generate_and_keep(seed + 2147483648u);
        expect_same(low, high, "seeds N and N + 2^31", seed);
    }
}

TEST(GenerateMaze, DifferentSeedsGiveDifferentMazes)
{
    const Outcome a = generate_and_keep(100);
    const Outcome b = generate_and_keep(101);
    EXPECT_NE(std::memcmp(a.maze, b.maze, sizeof a.maze), 0)
        << "seeds 100 and 101 gave the same maze";
}

// Generation's cost, counted instead of timed. A wall test the accelerator
// cannot answer floods the open cells, and a maze it does not follow wall by
// wall makes it rebuild its groups: either, on every wall test, gives the
// same mazes at a hundred times the cost, since a maze takes about 1,140
// wall tests past the density rule. Today a maze costs two rebuilds (the
// first test, and the first after thinning) and one flood (the goal's); the
// bounds leave room for a harmless change, not for a cost per wall test.
TEST(GenerateMaze, EachMazeCostsAFewRebuildsAndFloods)
{
    constexpr uint32_t MOST_REBUILDS = 4;
    constexpr uint32_t MOST_FLOODS = 8;
    uint32_t most_rebuilds = 0;
    uint32_t most_floods = 0;
    for (uint32_t seed = 1; seed <= SEED_COUNT; ++seed) {
        const uint32_t rebuilds_before = split_group_rebuilds;
        const uint32_t floods_before = bfs_floods;
        generate_silent_maze_from_seed(seed);
        const uint32_t rebuilds = split_group_rebuilds - rebuilds_before;
        const uint32_t floods = bfs_floods - floods_before;
        ASSERT_LE(rebuilds, MOST_REBUILDS) << "rebuilds of the accelerator's groups, seed " << seed;
        ASSERT_LE(floods, MOST_FLOODS) << "floods of the open cells, seed " << seed;
        most_rebuilds = std::max(most_rebuilds, rebuilds);
        most_floods = std::max(most_floods, floods);
    }
    std::printf("over %u seeds: at most %u rebuilds and %u floods a maze\n", SEED_COUNT,
                most_rebuilds, most_floods);
}

TEST(GenerateMaze, ClockSeededRunPrintsTheTwoProgressLinesAndSetsTheExtents)
{
    // Zeroed first, so the 42s below can only come from generate_maze.
    maze_cols = maze_rows = 0;
    testing::internal::CaptureStdout();
    generate_maze();
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed, "Loading... Please Wait.\nLoading complete.\n");
    EXPECT_EQ(maze_cols, 42);
    EXPECT_EQ(maze_rows, 42);
    // The 0 only fills the seed slot of the failure messages.
    expect_well_formed(0);
    EXPECT_EQ(maze[player_z][player_x], CELL_OPEN) << "start cell";
}

}  // namespace
