// SPDX-License-Identifier: MIT
// The game's own pseudo-random generator: integers 0 to 32767 from one seed,
// the same sequence on every platform (unlike the C library's rand).
#pragma once

#include <cstdint>

constexpr int32_t RANDOM_MAX = 32767;

void seed_random(uint32_t seed);
int32_t draw_random();
