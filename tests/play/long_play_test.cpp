// SPDX-License-Identifier: MIT
// A million random key presses and idle calls on generated mazes: the step
// rules keep the ball on open interior cells, keep the offsets consistent
// with the moving flag, count exactly the steps they accept, and never
// touch the heap.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <random>

#include "maze/game_state.h"
#include "maze/generate.h"
#include "play/movement.h"

namespace {

std::atomic<long> heap_allocations{0};
struct GameFinished {};

}  // namespace

// Counts every allocation of the process while play runs. A sanitizer owns
// malloc itself, so its builds check the invariants only.
#ifndef KELVARON_SANITIZE
extern "C" void* __libc_malloc(size_t size);  // NOLINT(bugprone-reserved-identifier): glibc's own

extern "C" void* malloc(size_t size)
{
    heap_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}
#endif

extern "C" void glutPostRedisplay(void) {}

void finish_game(bool)
{
    throw GameFinished{};
}

namespace {

constexpr int ARROWS[] = {KEY_LEFT, KEY_UP, KEY_RIGHT, KEY_DOWN};

void start_game(uint32_t seed)
{
    generate_silent_maze_from_seed(seed);
    step_x = step_z = 0;
    moving = false;
    move_count = 0;
}

// Returns an error text, or an empty string when the state is sound.
const char* broken_invariant()
{
    if (player_x < 1 || player_x > 40 || player_z < 1 || player_z > 40)
        return "ball left the interior";
    if (maze[player_z][player_x] != CELL_OPEN) return "ball stands on a wall";
    if (!moving && (step_x != 0 || step_z != 0)) return "offset at rest";
    if (moving && (step_x == 0) == (step_z == 0)) return "not exactly one offset while moving";
    const int offset = std::abs(step_x + step_z);
    if (moving && (offset < 1 || offset > 7)) return "offset out of 1..7";
    return "";
}

TEST(LongPlay, AMillionRandomEventsKeepTheInvariantsAndAllocateNothing)
{
    std::mt19937 events(2026);
    uint32_t seed = 1;
    start_game(seed);
    long accepted = 0, wins = 0;
    const long allocations_before = heap_allocations.load();
    for (long i = 0; i < 1000000; ++i) {
        const int32_t count_before = move_count;
        const bool was_moving = moving;
        const long allocations_at_event = heap_allocations.load();
        try {
            if (events() % 3 == 0) {
                special_key(ARROWS[events() % 4], 0, 0);
                if (!was_moving && moving) ++accepted;
            } else {
                idle();
            }
        } catch (const GameFinished&) {
            ASSERT_EQ(move_count, accepted) << "the report would show the steps accepted";
            ++wins;
            start_game(++seed);
            // The double's exception and a new maze may allocate; play may not.
            heap_allocations = allocations_at_event;
            accepted = 0;
            continue;
        }
        ASSERT_GE(move_count, count_before) << "event " << i;
        ASSERT_EQ(move_count, accepted) << "event " << i;
        const char* broken = broken_invariant();
        ASSERT_STREQ(broken, "") << "event " << i << " seed " << seed;
    }
    EXPECT_EQ(heap_allocations.load() - allocations_before, 0) << "play allocated on the heap";
    std::printf("games won by random play: %ld\n", wins);
}

}  // namespace
