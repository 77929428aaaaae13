// SPDX-License-Identifier: MIT
// Prints the digests of the plain baseline's outcomes that the maze tests
// hold the game to, one line per block of a hundred seeds:
//
//   baseline_digests > tests/maze/baseline_digests.txt
//
// The seeds: the first five thousand, five thousand of the clock's seconds
// around the time of writing, and the last hundred.
#include <cinttypes>
#include <cstdio>

#include "maze_outcome.h"

namespace {

struct SeedRange {
    uint32_t first;
    uint32_t count;
};

constexpr SeedRange RANGES[] = {{0, 5000}, {1750000000u, 4900}, {4294967196u, 100}};
constexpr uint32_t BLOCK = 100;

}  // namespace

int main()
{
    std::printf("# SPDX-License-Identifier: MIT\n");
    std::printf("# The plain baseline's generation, digested (tests/support/baseline_digests).\n");
    std::printf("# first_seed seed_count fnv1a64\n");
    for (const SeedRange& range : RANGES)
        for (uint32_t offset = 0; offset < range.count; offset += BLOCK) {
            const uint32_t first = range.first + offset;
            const uint64_t digest = digest_of_seeds(first, BLOCK, baseline_outcome);
            std::printf("%" PRIu32 " %" PRIu32 " %016" PRIx64 "\n", first, BLOCK, digest);
            std::fflush(stdout);
        }
    return 0;
}
