// SPDX-License-Identifier: MIT
// Prints the maze that one seed gives, as the game would generate it: the
// GUI tests compare it with what the running game holds, and walk it.
//
//   maze_for_seed SEED
//   seed SEED / start X Z / goal X Z / shortest N / maze / 42 rows of x and .
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "maze/game_state.h"
#include "maze/generate.h"

namespace {

bool parse_seed(const char* text, uint32_t& seed)
{
    char* end = nullptr;
    errno = 0;
    const unsigned long long value = std::strtoull(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || value > UINT32_MAX) return false;
    seed = static_cast<uint32_t>(value);
    return true;
}

void print_maze(uint32_t seed)
{
    std::printf("seed %" PRIu32 "\n", seed);
    std::printf("start %" PRId32 " %" PRId32 "\n", player_x, player_z);
    std::printf("goal %" PRId32 " %" PRId32 "\n", goal_x, goal_z);
    std::printf("shortest %" PRId32 "\n", shortest_path);
    std::printf("maze\n");
    for (int row = 0; row < MAZE_SIZE; ++row) std::printf("%.*s\n", MAZE_SIZE, maze[row]);
}

}  // namespace

int main(int argc, char** argv)
{
    uint32_t seed = 0;
    if (argc != 2 || !parse_seed(argv[1], seed)) {
        std::fprintf(stderr, "usage: maze_for_seed SEED (0 to 4294967295)\n");
        return 2;
    }
    generate_silent_maze_from_seed(seed);
    print_maze(seed);
    return 0;
}
