// SPDX-License-Identifier: MIT
// A seed names a maze for good: players replay and share mazes by seed
// (kelvaron --seed N), so the maze, start, goal and shortest path of a seed
// must never change from one version to the next. The files in
// pinned_mazes/ were written once and are never to be regenerated: a change
// to the random generator, or to which draws the generator makes and in
// what order, fails here. The random generator's own first draws are pinned
// too, so a change there is named as such.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "maze/game_state.h"
#include "maze/generate.h"
#include "maze/random.h"

#ifndef KELVARON_PINNED_MAZES
#error "the build defines KELVARON_PINNED_MAZES, the folder of the pinned mazes"
#endif

namespace {

// A generation as the pinned files hold it; the draw after generation shows
// that the generator made the same number of draws.
struct Generated {
    std::string seed_line, start, goal, shortest, next_draw;
    std::vector<std::string> rows;
};

Generated generate(uint32_t seed)
{
    generate_silent_maze_from_seed(seed);
    Generated got;
    got.seed_line = "seed " + std::to_string(seed);
    got.start = "start " + std::to_string(player_x) + " " + std::to_string(player_z);
    got.goal = "goal " + std::to_string(goal_x) + " " + std::to_string(goal_z);
    got.shortest = "shortest " + std::to_string(shortest_path);
    got.next_draw = "next draw " + std::to_string(draw_random());
    for (const auto& row : maze) got.rows.emplace_back(row, MAZE_SIZE);
    return got;
}

bool read_pinned(uint32_t seed, Generated& pinned, std::string& problem)
{
    const std::string path =
        std::string(KELVARON_PINNED_MAZES) + "/seed_" + std::to_string(seed) + ".txt";
    std::ifstream file(path);
    if (!file) {
        problem = "cannot open " + path;
        return false;
    }
    std::string marker;
    std::getline(file, pinned.seed_line);
    std::getline(file, pinned.start);
    std::getline(file, pinned.goal);
    std::getline(file, pinned.shortest);
    std::getline(file, pinned.next_draw);
    std::getline(file, marker);
    for (std::string row; std::getline(file, row);) pinned.rows.push_back(row);
    if (marker != "maze" || pinned.rows.size() != MAZE_SIZE) {
        problem = path + ": expected five fields, \"maze\" and 42 rows";
        return false;
    }
    return true;
}

std::string first_rows_that_differ(const std::vector<std::string>& expected,
                                   const std::vector<std::string>& got)
{
    std::ostringstream text;
    int shown = 0;
    for (size_t row = 0; row < expected.size() && shown < 3; ++row)
        if (expected[row] != got[row]) {
            text << "\n  row " << row << ": expected " << expected[row] << "\n         got      "
                 << got[row];
            ++shown;
        }
    return text.str();
}

class PinnedMaze : public ::testing::TestWithParam<uint32_t> {};

TEST_P(PinnedMaze, IsTheMazeItAlwaysWas)
{
    const uint32_t seed = GetParam();
    Generated pinned;
    std::string problem;
    ASSERT_TRUE(read_pinned(seed, pinned, problem)) << problem;
    const Generated got = generate(seed);
    EXPECT_EQ(got.seed_line, pinned.seed_line) << "the file's seed";
    EXPECT_EQ(got.start, pinned.start) << "seed " << seed;
    EXPECT_EQ(got.goal, pinned.goal) << "seed " << seed;
    EXPECT_EQ(got.shortest, pinned.shortest) << "seed " << seed;
    EXPECT_EQ(got.next_draw, pinned.next_draw) << "the draw after generating seed " << seed;
    EXPECT_TRUE(got.rows == pinned.rows)
        << "the maze of seed " << seed
        << " changed:" << first_rows_that_differ(pinned.rows, got.rows);
}

// 0, 1 and the largest seed are the edges of what --seed takes; the other
// two are the clocks the GUI tests fix.
INSTANTIATE_TEST_SUITE_P(Seeds, PinnedMaze,
                         ::testing::Values(0u, 1u, 1767225600u, 1773500966u, 4294967295u),
                         [](const auto& info) { return "seed_" + std::to_string(info.param); });

TEST(PinnedRandom, FirstDrawsOfASeedNeverChange)
{
    struct Sequence {
        uint32_t seed;
        int32_t draws[8];
    };
    const Sequence sequences[] = {
        {0, {0, 21468, 9988, 22117, 3498, 16927, 16045, 19741}},
        {1, {16838, 5758, 10113, 17515, 31051, 5627, 23010, 7419}},
        {1767225600u, {3549, 11086, 27003, 12765, 7199, 21599, 25940, 16977}},
        {4294967295u, {15929, 4409, 9862, 26718, 8713, 28226, 9080, 32063}},
    };
    for (const Sequence& sequence : sequences) {
        seed_random(sequence.seed);
        for (int draw = 0; draw < 8; ++draw)
            ASSERT_EQ(draw_random(), sequence.draws[draw])
                << "draw " << draw + 1 << " after seeding " << sequence.seed;
    }
}

}  // namespace
