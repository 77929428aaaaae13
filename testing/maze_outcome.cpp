// SPDX-License-Identifier: MIT
// The outcome record filled from the baseline, and its digest.
#include "maze_outcome.h"

#include <cstring>
#include <initializer_list>

#include "baseline_maze.h"
#include "maze/random.h"

// Runs the baseline generator for one seed, copies the globals it leaves into a MazeOutcome, and
// folds such outcomes into a running 64-bit digest. The working grid must be cleared before
// generation and the extra draw taken after it. add_to_digest takes and returns the digest, so
// many outcomes can be chained into one number.
MazeOutcome baseline_outcome(uint32_t seed)
{
    std::memset(baseline::work_maze, 0, sizeof baseline::work_maze);
    baseline::generate_maze_from_seed(seed);
    MazeOutcome outcome{};
    std::memcpy(outcome.maze, baseline::maze, sizeof outcome.maze);
    std::memcpy(outcome.work_maze, baseline::work_maze, sizeof outcome.work_maze);
    outcome.player_x = baseline::player_x;
    outcome.player_z = baseline::player_z;
    outcome.goal_x = baseline::goal_x;
    outcome.goal_z = baseline::goal_z;
    outcome.shortest_path = baseline::shortest_path;
    // Taking this draw advances the shared generator, so it belongs after generation; outcomes
    // then differ if the random sequence stands elsewhere, even with equal mazes.
    outcome.next_draw = draw_random();
    return outcome;
}

namespace {

uint64_t add_bytes(uint64_t digest, const void* data, size_t size)
{
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    // The multiply follows each xor, so byte order counts; overflow wraps modulo 2^64.
    for (size_t i = 0; i < size; ++i) digest = (digest ^ bytes[i]) * 1099511628211ull;
    return digest;
}

// Little-endian whatever the machine, so a stored digest means one thing.
uint64_t add_number(uint64_t digest, int32_t number)
{
    const uint32_t bits = static_cast<uint32_t>(number);
    const unsigned char bytes[4] = {
        static_cast<unsigned char>(bits), static_cast<unsigned char>(bits >> 8),
        static_cast<unsigned char>(bits >> 16), static_cast<unsigned char>(bits >> 24)};
    return add_bytes(digest, bytes, sizeof bytes);
}

}  // namespace

uint64_t add_to_digest(uint64_t digest, const MazeOutcome& outcome)
{
    digest = add_bytes(digest, outcome.maze, sizeof outcome.maze);
    digest = add_bytes(digest, outcome.work_maze, sizeof outcome.work_maze);
    // This order is part of the digest: reordering the fields changes stored values.
    for (const int32_t number : {outcome.player_x, outcome.player_z, outcome.goal_x, outcome.goal_z,
                                 outcome.shortest_path, outcome.next_draw})
        digest = add_number(digest, number);
    return digest;
}
