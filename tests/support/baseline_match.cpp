// SPDX-License-Identifier: MIT
// The game's generation against the plain baseline's over a range of seeds,
// for tools/seed_sweep, which runs one range per core:
//
//   baseline_match FIRST COUNT
//
// Prints "seed N: ..." with what differs for every seed whose outcome (maze,
// scratch grid, start, goal, shortest path, next draw) is not the baseline's,
// then "compared COUNT"; the exit status is 1 if any seed differed.
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "maze_outcome.h"

namespace {

bool parse_number(const char* text, uint64_t most, uint64_t& value)
{
    char* end = nullptr;
    errno = 0;
    const unsigned long long parsed = std::strtoull(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || parsed > most) return false;
    value = parsed;
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    uint64_t first = 0;
    uint64_t count = 0;
    if (argc != 3 || !parse_number(argv[1], UINT32_MAX, first) ||
        !parse_number(argv[2], UINT32_MAX + 1ull - first, count)) {
        std::fprintf(stderr, "usage: baseline_match FIRST COUNT (seeds 0 to 4294967295)\n");
        return 2;
    }
    bool all_match = true;
    for (uint64_t seed = first; seed < first + count; ++seed) {
        const uint32_t s = static_cast<uint32_t>(seed);
        const std::string difference =
            outcome_difference(game_outcome(s), baseline_outcome(s), false);
        if (difference.empty()) continue;
        all_match = false;
        std::string line;  // the differences on one line, "; " between them
        for (const char c : difference.substr(0, difference.size() - 1))
            line += c == '\n' ? "; " : std::string(1, c);
        std::printf("seed %" PRIu32 ": %s\n", s, line.c_str());
    }
    std::printf("compared %" PRIu64 "\n", count);
    return all_match ? 0 : 1;
}
