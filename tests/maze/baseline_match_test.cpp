// SPDX-License-Identifier: MIT
// The game's generator against the plain baseline kept beside the
// benchmark: whatever the game does to be fast, a seed must give the same
// maze, start, goal, path, scratch marks and random state as the baseline,
// and every wall test the same answer and the same draws.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "baseline_maze.h"
#include "maze/game_state.h"
#include "maze/generate.h"
#include "maze/random.h"
#include "maze/search.h"
#include "maze/wall_placement.h"
#include "maze_helpers.h"
#include "maze_outcome.h"

namespace {

// Seeds 1 to 300 in blocks, each a test of its own, so that ctest runs the
// blocks side by side: under the sanitizers the baseline's floods are slow,
// and one test of all 300 would be the last to finish by far.
constexpr uint32_t MATCHED_SEEDS = 300;
constexpr uint32_t SEEDS_PER_BLOCK = 50;

// Rows and columns 1 to 41 of the scratch grids: the part the routines
// write. Row 0 and column 0 are compared too, since neither may write them.
void expect_same_scratch(const char* what, uint32_t seed)
{
    for (int32_t row = 0; row < MAZE_SIZE; ++row)
        for (int32_t col = 0; col < MAZE_SIZE; ++col)
            ASSERT_EQ(work_maze[row][col], baseline::work_maze[row][col])
                << what << ": work_maze[" << row << "][" << col << "], seed " << seed;
}

class BaselineMatchBlock : public ::testing::TestWithParam<uint32_t> {};

TEST_P(BaselineMatchBlock, GenerationGivesTheSameMazeStartGoalPathMarksAndDraws)
{
    const uint32_t first = GetParam();
    for (uint32_t seed = first; seed < first + SEEDS_PER_BLOCK; ++seed) {
        std::memset(work_maze, 0, sizeof work_maze);
        std::memset(baseline::work_maze, 0, sizeof baseline::work_maze);

        baseline::generate_silent_maze_from_seed(seed);
        const int32_t baseline_next_draw = draw_random();
        generate_silent_maze_from_seed(seed);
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

INSTANTIATE_TEST_SUITE_P(Seeds, BaselineMatchBlock,
                         ::testing::Range(uint32_t{1}, MATCHED_SEEDS + 1, SEEDS_PER_BLOCK),
                         [](const ::testing::TestParamInfo<uint32_t>& block) {
                             return "From" + std::to_string(block.param);
                         });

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
            }
    }
}

// ------------------------------------------------ ten thousand seeds, stored

// Every block of seeds here; under the sanitizers, where generation is ten
// times slower, every tenth.
#ifdef KELVARON_SANITIZE
constexpr size_t CHECKED_BLOCK_STRIDE = 10;
#else
constexpr size_t CHECKED_BLOCK_STRIDE = 1;
#endif
// The blocks whose stored digests are recomputed from the baseline itself.
constexpr size_t LIVE_BLOCK_STRIDE = 33;

struct DigestBlock {
    uint32_t first;
    uint32_t count;
    uint64_t digest;
};

std::vector<DigestBlock> stored_digests()
{
    std::ifstream file(KELVARON_BASELINE_DIGESTS);
    std::vector<DigestBlock> blocks;
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#') continue;
        DigestBlock block{};
        if (std::sscanf(line.c_str(), "%" SCNu32 " %" SCNu32 " %" SCNx64, &block.first,
                        &block.count, &block.digest) == 3)
            blocks.push_back(block);
    }
    return blocks;
}

TEST(BaselineMatch, TenThousandSeedsGiveTheBaselinesStoredOutcomes)
{
    // The baseline takes seconds per thousand seeds, so its outcomes are
    // stored as digests of blocks of seeds; a block that differs is then
    // run through the baseline to name the seed and what differs.
    const std::vector<DigestBlock> blocks = stored_digests();
    ASSERT_FALSE(blocks.empty()) << "no digests in " << KELVARON_BASELINE_DIGESTS;
    for (size_t b = 0; b < blocks.size(); b += CHECKED_BLOCK_STRIDE) {
        const DigestBlock& block = blocks[b];
        if (digest_of_seeds(block.first, block.count, game_outcome) == block.digest) continue;
        for (uint32_t i = 0; i < block.count; ++i) {
            const uint32_t seed = block.first + i;
            const std::string difference =
                outcome_difference(game_outcome(seed), baseline_outcome(seed), true);
            ASSERT_TRUE(difference.empty()) << "seed " << seed << ":\n" << difference;
        }
        FAIL() << "seeds " << block.first << " to " << block.first + block.count - 1
               << " match the baseline run now, but not the stored digest: regenerate "
               << KELVARON_BASELINE_DIGESTS << " with tests/support/baseline_digests";
    }
}

TEST(BaselineMatch, StoredDigestsAreTheBaselinesOwn)
{
    // A sample of the stored blocks, recomputed from the baseline itself, so
    // the file cannot quietly hold digests of the game's own outcomes. What
    // the file holds does not depend on the build, so one build checks it.
#ifdef KELVARON_SANITIZE
    GTEST_SKIP() << "checked by the default build; the baseline is slow under the sanitizers";
#endif
    const std::vector<DigestBlock> blocks = stored_digests();
    ASSERT_FALSE(blocks.empty()) << "no digests in " << KELVARON_BASELINE_DIGESTS;
    for (size_t b = 0; b < blocks.size(); b += LIVE_BLOCK_STRIDE) {
        const DigestBlock& block = blocks[b];
        EXPECT_EQ(digest_of_seeds(block.first, block.count, baseline_outcome), block.digest)
            << "seeds " << block.first << " to " << block.first + block.count - 1;
    }
}

// --------------------------------------------- wall tests on a changing maze

// What may happen to `maze` between two wall tests, and how often.
enum class Change : std::uint8_t {
    propose_and_write,
    propose_only,
    wall_untested,
    open_wall,
    stray_byte,
    open_border
};

struct ChangeKind {
    const char* name;
    Change change;
    int weight;
};

const ChangeKind CHANGES[] = {
    {"a wall test, its wall written when accepted", Change::propose_and_write, 60},
    {"a wall test, its wall left out", Change::propose_only, 10},
    {"an open cell walled without a test", Change::wall_untested, 3},
    {"a wall opened, as thinning does", Change::open_wall, 12},
    {"a byte that is neither wall nor open", Change::stray_byte, 2},
    {"a border cell opened", Change::open_border, 2},
};

// A random interior cell that holds `wanted`, or NO_SUCH_CELL.
constexpr int32_t NO_SUCH_CELL = -1;

int32_t random_inner_cell(std::mt19937& random, char wanted)
{
    if (count_interior(maze, wanted) == 0) return NO_SUCH_CELL;
    for (;;) {
        const int32_t row = static_cast<int32_t>(random() % 40 + 1);
        const int32_t col = static_cast<int32_t>(random() % 40 + 1);
        if (maze[row][col] == wanted) return row * MAZE_SIZE + col;
    }
}

// One wall test by both versions on the same maze from the same random
// state; writes the wall into both mazes when accepted and asked to.
void compare_wall_test(int32_t cell, uint32_t seed, bool write, const std::string& story)
{
    const int8_t z = static_cast<int8_t>(cell / MAZE_SIZE);
    const int8_t x = static_cast<int8_t>(cell % MAZE_SIZE);
    seed_random(seed);
    const bool expected = baseline::can_place_wall(baseline::CellPos{x, z});
    const int32_t baseline_next_draw = draw_random();
    seed_random(seed);
    const bool got = can_place_wall(CellPos{x, z});
    const int32_t next_draw = draw_random();
    ASSERT_EQ(got, expected) << "test of (" << int{z} << ", " << int{x} << ") after:\n"
                             << story << grid_text(maze);
    ASSERT_EQ(next_draw, baseline_next_draw)
        << "draws of the test of (" << int{z} << ", " << int{x} << ") after:\n"
        << story;
    ASSERT_EQ(std::memcmp(maze, baseline::maze, sizeof maze), 0) << "the test changed maze";
    if (got && write) maze[z][x] = baseline::maze[z][x] = CELL_WALL;
}

void apply_change(const ChangeKind& kind, std::mt19937& random, uint32_t seed,
                  const std::string& story)
{
    char(&bytes)[MAZE_SIZE * MAZE_SIZE] = reinterpret_cast<char(&)[MAZE_SIZE * MAZE_SIZE]>(maze);
    const bool proposal =
        kind.change == Change::propose_and_write || kind.change == Change::propose_only;
    const int32_t cell =
        random_inner_cell(random, kind.change == Change::open_wall ? CELL_WALL : CELL_OPEN);
    if (cell == NO_SUCH_CELL && kind.change != Change::open_border) return;
    if (proposal) {
        compare_wall_test(cell, seed, kind.change == Change::propose_and_write, story);
        return;
    }
    switch (kind.change) {
    case Change::wall_untested: bytes[cell] = CELL_WALL; break;
    case Change::open_wall: bytes[cell] = CELL_OPEN; break;
    case Change::stray_byte: bytes[cell] = random() % 2 ? '\0' : 'q'; break;
    default: {  // a border cell
        const int32_t along = static_cast<int32_t>(random() % MAZE_SIZE);
        const int32_t edge = random() % 2 ? 0 : MAZE_SIZE - 1;
        if (random() % 2)
            maze[edge][along] = CELL_OPEN;
        else
            maze[along][edge] = CELL_OPEN;
        break;
    }
    }
    std::memcpy(baseline::maze, maze, sizeof maze);
}

TEST(BaselineMatch, WallTestsFollowEveryChangeToTheMazeBetweenThem)
{
    // Wall tests interleaved with every kind of change to `maze`, from
    // mid-generation mazes: whatever the game keeps between tests must
    // never answer for a maze that has since changed.
    std::mt19937 random(2024);
    int total_weight = 0;
    for (const ChangeKind& kind : CHANGES) total_weight += kind.weight;
    for (uint32_t round = 0; round < 40; ++round) {
        const int32_t walls = static_cast<int32_t>(round * 16 % 641);
        seed_random(500 + round);
        baseline::lay_border_and_interior();
        baseline::place_random_walls(walls);
        std::memcpy(maze, baseline::maze, sizeof maze);
        std::string story = "a maze with " + std::to_string(walls) + " random walls\n";
        for (uint32_t step = 0; step < 100; ++step) {
            int pick = static_cast<int>(random() % static_cast<uint32_t>(total_weight));
            const ChangeKind* kind = CHANGES;
            while (pick >= kind->weight) pick -= (kind++)->weight;
            apply_change(*kind, random, round * 1000 + step, story);
            if (HasFatalFailure()) return;
            story += std::string(kind->name) + "\n";
        }
    }
}

}  // namespace
