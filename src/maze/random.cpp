// SPDX-License-Identifier: MIT
// A linear congruential generator with the classic constants; only the high
// bits are returned, since the low bits of such a generator repeat quickly.
// The constants are fixed for good: a seed names a maze that players replay
// and share, and tests/maze pins the sequence and the mazes it gives.
#include "maze/random.h"

static uint32_t random_state = 1;  // advanced by every draw; set once per maze

void seed_random(uint32_t seed)
{
    random_state = seed;
}

int32_t draw_random()
{
    random_state = random_state * 1103515245u + 12345u;
    return static_cast<int32_t>((random_state >> 16) & RANDOM_MAX);
}
