// SPDX-License-Identifier: MIT
// The outcome record filled from either generator, compared, and digested.
#include "maze_outcome.h"

#include <cstring>
#include <initializer_list>
#include <sstream>

#include "baseline_maze.h"
#include "maze/game_state.h"
#include "maze/generate.h"
#include "maze/random.h"

// Runs either maze generator for a seed and copies the globals it leaves into a MazeOutcome, so
// that two runs can be compared or digested. Both generators draw from one shared random
// generator, which each run seeds anew, so the outcomes must be taken one after the other, each
// with its next draw read straight after generation. A comparison gives text that is empty when
// the records agree, while a digest folds the same fields, seed after seed, into one 64-bit
// number.
MazeOutcome baseline_outcome(uint32_t seed)
{
    std::memset(baseline::work_maze, 0, sizeof baseline::work_maze);
    baseline::generate_silent_maze_from_seed(seed);
    MazeOutcome outcome{};
    std::memcpy(outcome.maze, baseline::maze, sizeof outcome.maze);
    std::memcpy(outcome.work_maze, baseline::work_maze, sizeof outcome.work_maze);
    outcome.player_x = baseline::player_x;
    outcome.player_z = baseline::player_z;
    outcome.goal_x = baseline::goal_x;
    outcome.goal_z = baseline::goal_z;
    outcome.shortest_path = baseline::shortest_path;
    outcome.next_draw = draw_random();
    return outcome;
}

MazeOutcome game_outcome(uint32_t seed)
{
    // Cells that generation does not write would otherwise keep what an earlier seed left, and the
    // outcome would depend on the order of runs.
    std::memset(work_maze, 0, sizeof work_maze);
    generate_silent_maze_from_seed(seed);
    MazeOutcome outcome{};
    std::memcpy(outcome.maze, maze, sizeof outcome.maze);
    std::memcpy(outcome.work_maze, work_maze, sizeof outcome.work_maze);
    outcome.player_x = player_x;
    outcome.player_z = player_z;
    outcome.goal_x = goal_x;
    outcome.goal_z = goal_z;
    outcome.shortest_path = shortest_path;
    // Equal grids can hide an extra or missing draw; the next number from the generator shows it.
    outcome.next_draw = draw_random();
    return outcome;
}

namespace {

void grid_difference(std::ostringstream& text, const char* what,
                     const char (&got)[MAZE_SIZE][MAZE_SIZE],
                     const char (&expected)[MAZE_SIZE][MAZE_SIZE], bool with_grids)
{
    // The parameters are references to arrays, so sizeof gives the whole grid, not the size of a
    // pointer.
    if (std::memcmp(got, expected, sizeof got) == 0) return;
    text << what << " differs\n";
    if (!with_grids) return;
    for (const auto* grid : {&expected, &got}) {
        text << (grid == &expected ? "expected:\n" : "got:\n");
        for (const auto& row : *grid) {
            // A zero cell is written as '0', since a NUL character would not show in the text.
            for (const char cell : row) text << (cell ? cell : '0');
            text << "\n";
        }
    }
}

void number_difference(std::ostringstream& text, const char* what, int32_t got, int32_t expected)
{
    if (got != expected) text << what << ": expected " << expected << ", got " << got << "\n";
}

}  // namespace

std::string outcome_difference(const MazeOutcome& got, const MazeOutcome& expected, bool with_grids)
{
    std::ostringstream text;
    grid_difference(text, "maze", got.maze, expected.maze, with_grids);
    grid_difference(text, "work_maze", got.work_maze, expected.work_maze, with_grids);
    number_difference(text, "player_x", got.player_x, expected.player_x);
    number_difference(text, "player_z", got.player_z, expected.player_z);
    number_difference(text, "goal_x", got.goal_x, expected.goal_x);
    number_difference(text, "goal_z", got.goal_z, expected.goal_z);
    number_difference(text, "shortest_path", got.shortest_path, expected.shortest_path);
    number_difference(text, "next draw", got.next_draw, expected.next_draw);
    return text.str();
}

namespace {

uint64_t add_bytes(uint64_t digest, const void* data, size_t size)
{
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    // The product wraps modulo 2^64, as unsigned arithmetic defines, and each step feeds the next,
    // so the order of the bytes counts.
    for (size_t i = 0; i < size; ++i) digest = (digest ^ bytes[i]) * 1099511628211ull;
    return digest;
}

// Little-endian whatever the machine, so a stored digest means one thing.
uint64_t add_number(uint64_t digest, int32_t number)
{
    // Shifting the unsigned form is well defined for negatives too: -1 gives four bytes of 255,
    // and 258 gives 2, 1, 0, 0.
    const uint32_t bits = static_cast<uint32_t>(number);
    const unsigned char bytes[4] = {
        static_cast<unsigned char>(bits), static_cast<unsigned char>(bits >> 8),
        static_cast<unsigned char>(bits >> 16), static_cast<unsigned char>(bits >> 24)};
    return add_bytes(digest, bytes, sizeof bytes);
}

}  // namespace

uint64_t add_to_digest(uint64_t digest, const MazeOutcome& outcome)
{
    // Changing this order of fields changes every stored digest.
    digest = add_bytes(digest, outcome.maze, sizeof outcome.maze);
    digest = add_bytes(digest, outcome.work_maze, sizeof outcome.work_maze);
    for (const int32_t number : {outcome.player_x, outcome.player_z, outcome.goal_x, outcome.goal_z,
                                 outcome.shortest_path, outcome.next_draw})
        digest = add_number(digest, number);
    return digest;
}

uint64_t digest_of_seeds(uint32_t first, uint32_t count, MazeOutcome (*outcome_of)(uint32_t))
{
    uint64_t digest = DIGEST_START;
    // With a count of 0 the result is DIGEST_START; first + i wraps to seed 0 past UINT32_MAX.
    for (uint32_t i = 0; i < count; ++i) digest = add_to_digest(digest, outcome_of(first + i));
    return digest;
}
