// SPDX-License-Identifier: MIT
// The wall placement test on small pictures drawn into an open maze: the
// density rule refuses without drawing, the connectivity rule draws once,
// whether it floods or answers from the cells around the proposed wall.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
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

// A column walled from row 1 to row 40: the interior in two regions.
std::vector<const char*> wall_column()
{
    return std::vector<const char*>(40, "x");
}

// The interior walled up but for one open cell at (10, 10), whose four
// sides hold stray bytes: the last open cell, which nothing counts as walled in.
std::vector<const char*> lone_open_cell()
{
    static const std::string full(40, 'x');
    static const std::string beside = std::string(9, 'x') + "q" + std::string(30, 'x');
    static const std::string across = std::string(8, 'x') + "q.q" + std::string(29, 'x');
    std::vector<const char*> rows(40, full.c_str());
    rows[8] = beside.c_str();
    rows[9] = across.c_str();
    rows[10] = beside.c_str();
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
    // Where the cells around the proposed wall decide.
    {"would cut off a side cell that meets another only at a corner",
                                               8, 9, {" x ",
                                                      "x.x",
                                                      "x.."}, 10, 10, false, 1},
    {"with two open sides joined through the corner between them",
                                               8, 9, {" xx ",
                                                      "x..x",
                                                      "x.. "}, 10, 10, true, 1},
    {"between two separate wall islands",      9, 9, {"...",
                                                      "x.x",
                                                      "..."}, 10, 10, true, 1},
    {"closing the doorway of a room",          8, 8, {"xxxxx",
                                                      "x...x",
                                                      "x...x",
                                                      "x...x",
                                                      "xx.xx"}, 12, 10, false, 1},
    // Grids that generation never makes.
    {"anywhere in an interior already in two regions",
                                               1, 20, wall_column(), 10, 5, false, 1},
    {"with stray bytes on all four sides",     9, 9, {" q ",
                                                      "q.q",
                                                      " q "}, 10, 10, true, 1},
    {"on the last open cell: nothing left to flood", 1, 1, lone_open_cell(), 10, 10, true, 0},
    {"beside a border cell that holds an open byte", 0, 10, {"."}, 1, 10, true, 1},
};
// clang-format on

CellPos cell_at(int32_t row, int32_t col)
{
    return CellPos{static_cast<int8_t>(col), static_cast<int8_t>(row)};
}

TEST(CanPlaceWall, DecidesByBothRulesAndDrawsOnlyPastTheDensityRule)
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
    // Two rooms joined through one gap; walling the gap is refused at the
    // first cell of the right room, which is never flooded: one draw only.
    lay_open_maze();
    draw_wall_column_with_gap(20);
    seed_random(5);
    EXPECT_FALSE(can_place_wall(cell_at(20, 20)));
    const int32_t next_draw = draw_random();
    EXPECT_EQ(next_draw, draw_after(5, 1)) << "expected exactly one flood";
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
