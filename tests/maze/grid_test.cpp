// SPDX-License-Identifier: MIT
// The two grid routines of generation: the plus-shaped wall count on `maze`
// and the refresh of the scratch grid.
#include <gtest/gtest.h>

#include <cstring>

#include "maze/game_state.h"
#include "maze/generate.h"
#include "maze_helpers.h"

namespace {

struct CountCase {
    const char* name;
    int32_t row;
    int32_t col;
    int32_t expected;
};

// Every cell of both grids a wall: whatever a count reads beyond the edge of
// `maze` (or wraps into the row before or after) would count too.
void wall_everything()
{
    std::memset(maze, CELL_WALL, sizeof maze);
    std::memset(work_maze, CELL_WALL, sizeof work_maze);
}

TEST(CountWallsAround, CornersAndEdgesCountOnlyCellsInsideTheGrid)
{
    const CountCase cases[] = {
        {"top left corner", 0, 0, 3},     {"top right corner", 0, 41, 3},
        {"bottom left corner", 41, 0, 3}, {"bottom right corner", 41, 41, 3},
        {"top edge", 0, 20, 4},           {"bottom edge", 41, 20, 4},
        {"left edge", 20, 0, 4},          {"right edge", 20, 41, 4},
        {"interior", 20, 20, 5},
    };
    wall_everything();
    for (const CountCase& c : cases)
        EXPECT_EQ(count_walls_around(c.row, c.col), c.expected)
            << c.name << " (" << c.row << ", " << c.col << ") in an all-wall grid";
}

TEST(CountWallsAround, EdgeCellDoesNotWrapIntoTheNeighbouringRow)
{
    // In row-major storage, maze[5][-1] is maze[4][41] and maze[5][42] is
    // maze[6][0]; a count that left out the column bounds would add them.
    std::memset(maze, CELL_OPEN, sizeof maze);
    maze[4][41] = CELL_WALL;
    EXPECT_EQ(count_walls_around(5, 0), 0) << "left edge counted the end of the row above";
    std::memset(maze, CELL_OPEN, sizeof maze);
    maze[6][0] = CELL_WALL;
    EXPECT_EQ(count_walls_around(5, 41), 0) << "right edge counted the start of the row below";
}

TEST(CountWallsAround, GeneratedMazeCornersCountThree)
{
    generate_silent_maze_from_seed(1);
    const CountCase cases[] = {
        {"top left corner", 0, 0, 3},
        {"bottom right corner", 41, 41, 3},
    };
    for (const CountCase& c : cases)
        EXPECT_EQ(count_walls_around(c.row, c.col), c.expected) << c.name << " of a generated maze";
}

TEST(CountWallsAround, OnlyTheWallCharacterCounts)
{
    struct NeighbourCase {
        char centre;
        char neighbour;
        int32_t expected;
    };
    const NeighbourCase cases[] = {
        {CELL_WALL, CELL_WALL, 5},  // a wall closed in on all four sides
        {CELL_OPEN, CELL_WALL, 4},  // the same place, open
        {CELL_WALL, CELL_OPEN, 1}, {CELL_OPEN, CELL_OPEN, 0},
        {CELL_WALL, '\0', 1},  // an unwritten byte is no wall
        {CELL_WALL, 'X', 1},   // nor is the capital letter
        {CELL_WALL, '#', 1},
    };
    for (const NeighbourCase& c : cases) {
        std::memset(maze, CELL_OPEN, sizeof maze);
        maze[20][20] = c.centre;
        maze[21][20] = maze[19][20] = maze[20][21] = maze[20][19] = c.neighbour;
        EXPECT_EQ(count_walls_around(20, 20), c.expected)
            << "centre '" << c.centre << "', neighbours byte " << static_cast<int>(c.neighbour);
    }
}

TEST(CountWallsAround, ReadsTheMazeOnly)
{
    generate_silent_maze_from_seed(2);
    int32_t before[MAZE_SIZE][MAZE_SIZE];
    for (int32_t row = 0; row < MAZE_SIZE; ++row)
        for (int32_t col = 0; col < MAZE_SIZE; ++col)
            before[row][col] = count_walls_around(row, col);

    for (const char scribble : {CELL_WALL, CELL_OPEN}) {
        std::memset(work_maze, scribble, sizeof work_maze);
        for (int32_t row = 0; row < MAZE_SIZE; ++row)
            for (int32_t col = 0; col < MAZE_SIZE; ++col)
                ASSERT_EQ(count_walls_around(row, col), before[row][col])
                    << "(" << row << ", " << col << ") after filling work_maze with '" << scribble
                    << "'";
    }
}

TEST(CopyMazeToWork, RefreshesTheBlockAndNeverWritesRowZeroOrColumnZero)
{
    generate_silent_maze_from_seed(3);
    // Marks of an earlier search everywhere in the block, and a sentinel in
    // row 0 and column 0, which the copy must leave as they are.
    constexpr char SENTINEL = 's';
    for (int32_t row = 0; row < MAZE_SIZE; ++row)
        for (int32_t col = 0; col < MAZE_SIZE; ++col)
            work_maze[row][col] = row == 0 || col == 0 ? SENTINEL : CELL_WALL;

    copy_maze_to_work();

    for (int32_t row = 0; row < MAZE_SIZE; ++row)
        for (int32_t col = 0; col < MAZE_SIZE; ++col) {
            const char expected = row == 0 || col == 0 ? SENTINEL : maze[row][col];
            ASSERT_EQ(work_maze[row][col], expected) << "work_maze[" << row << "][" << col << "]";
        }
}

TEST(CopyMazeToWork, ScratchRowZeroAndColumnZeroStayZeroThroughGeneration)
{
    std::memset(work_maze, 0, sizeof work_maze);
    generate_silent_maze_from_seed(4);
    for (int32_t i = 0; i < MAZE_SIZE; ++i) {
        EXPECT_EQ(work_maze[0][i], '\0') << "work_maze[0][" << i << "]";
        EXPECT_EQ(work_maze[i][0], '\0') << "work_maze[" << i << "][0]";
    }
}

}  // namespace
