// SPDX-License-Identifier: MIT
// The wall placement test on small pictures drawn into an open maze: the
// density rule refuses without drawing, the connectivity rule floods once.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "maze/game_state.h"
#include "maze/random.h"
#include "maze/wall_placement.h"
#include "maze_helpers.h"

namespace {

struct PlacementCase {
    const char* name;
    int32_t top;  // where the picture goes into the open maze
    int32_t left;
    std::vector<const char*> picture;
    int32_t row;  // the proposed wall
    int32_t col;
    bool accepted;
    int32_t draws;  // numbers taken from the random sequence
};

// A column walled from row 1 to row 40 but for one gap at row 20.
std::vector<const char*> wall_column_with_gap()
{
    std::vector<const char*> rows(40, "x");
    rows[19] = ".";
    return rows;
}

void draw_wall_column_with_gap(int32_t col)
{
    draw_picture(maze, 1, col, wall_column_with_gap());
}

// clang-format off
const PlacementCase CASES[] = {
    {"an open field",                          1, 1, {}, 20, 20, true, 1},
    {"walled in on all four sides",            9, 9, {" x ",
                                                      "x.x",
                                                      " x "}, 10, 10, false, 0},
    {"would close in the wall next to it",     9, 11, {"x ",
                                                       "xx",
                                                       "x "}, 10, 10, false, 0},
    {"would cut off a single dead-end cell",   9, 9, {" x ",
                                                      "x..",
                                                      " x "}, 10, 11, false, 1},
    {"at a dead end",                          9, 9, {" x ",
                                                      "x..",
                                                      " x "}, 10, 10, true, 1},
    {"at a dead end whose wall would be closed in",
                                               9, 8, {" xx ",
                                                      "xx..",
                                                      " xx "}, 10, 10, false, 0},
    {"would split the interior in two",        1, 20, wall_column_with_gap(), 20, 20, false, 1},
    {"beside the top border",                  1, 1, {}, 1, 20, true, 1},
    {"beside the top border between two walls", 1, 19, {"x.x"}, 1, 20, true, 1},
    {"in the top left corner",                 1, 1, {}, 1, 1, true, 1},
    {"in the bottom right corner",             1, 1, {}, 40, 40, true, 1},
};
// clang-format on

CellPos cell_at(int32_t row, int32_t col)
{
    return CellPos{static_cast<int8_t>(col), static_cast<int8_t>(row)};
}

TEST(CanPlaceWall, DecidesByBothRulesAndDrawsOnlyWhenItFloods)
{
    for (const PlacementCase& c : CASES)
        for (const uint32_t seed : {1u, 99u}) {
            lay_open_maze();
            draw_picture(maze, c.top, c.left, c.picture);
            Grid before;
            std::memcpy(before, maze, sizeof before);
            seed_random(seed);

            const bool accepted = can_place_wall(cell_at(c.row, c.col));

            EXPECT_EQ(accepted, c.accepted)
                << c.name << ": expected " << (c.accepted ? "accepted" : "refused");
            const int32_t next_draw = draw_random();
            EXPECT_EQ(next_draw, draw_after(seed, c.draws))
                << c.name << ": expected " << c.draws << " draw(s) before the next one";
            EXPECT_EQ(std::memcmp(before, maze, sizeof before), 0) << c.name << ": maze changed\n"
                                                                   << grid_text(maze);
        }
}

TEST(CanPlaceWall, StopsAtTheFirstCellOfASecondRegion)
{
    // Two rooms joined through one gap; walling the gap leaves the right
    // room unflooded, still open in the scratch grid, and costs one draw.
    lay_open_maze();
    draw_wall_column_with_gap(20);
    seed_random(5);
    EXPECT_FALSE(can_place_wall(cell_at(20, 20)));
    const int32_t next_draw = draw_random();
    EXPECT_EQ(next_draw, draw_after(5, 1)) << "expected exactly one flood";
    for (int32_t row = 1; row <= 40; ++row)
        for (int32_t col = 21; col <= 40; ++col)
            ASSERT_EQ(work_maze[row][col], CELL_OPEN)
                << "second region cell (" << row << ", " << col << ") was flooded";
}

TEST(CanPlaceWall, LeavesEveryCellOfAnAcceptedMazeReachable)
{
    // Propose every interior cell of an open maze in scan order and keep the
    // accepted walls: the open cells must still form one region, and no
    // interior wall may end up closed in on all four sides.
    lay_open_maze();
    seed_random(11);
    for (int32_t row = 1; row <= 40; ++row)
        for (int32_t col = 1; col <= 40; ++col)
            if (can_place_wall(cell_at(row, col))) maze[row][col] = CELL_WALL;

    const int32_t open = count_interior(maze, CELL_OPEN);
    ASSERT_GT(open, 0);
    int32_t first = 1 * 42 + 1;  // row * 42 + column of the first open cell
    while (maze[first / 42][first % 42] != CELL_OPEN) ++first;
    const DistanceMap distance = distances_from(maze, first / 42, first % 42);
    int32_t reached = 0;
    for (int32_t row = 1; row <= 40; ++row)
        for (int32_t col = 1; col <= 40; ++col) {
            reached += distance[row][col] != UNREACHED;
            if (maze[row][col] == CELL_WALL) {
                ASSERT_LE(count_walls_around(row, col), 4)
                    << "wall (" << row << ", " << col << ") closed in";
            }
        }
    EXPECT_EQ(reached, open) << "open cells reachable from the first one\n" << grid_text(maze);
}

}  // namespace
