// SPDX-License-Identifier: MIT
// The end of the game's own line: the seed of the maze just played and the
// command that plays it again, exactly as a player copies it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "shell/end_of_game.h"

namespace {

TEST(EndOfGame, TheReplayLineNamesTheSeedAndItsCommand)
{
    const std::pair<uint32_t, std::string> cases[] = {
        {0, "kelvaron: seed 0; play this maze again with kelvaron --seed 0\n"},
        {4294967295u,
         "kelvaron: seed 4294967295; play this maze again with kelvaron --seed 4294967295\n"},
    };
    for (const auto& [seed, expected] : cases) {
        char* buffer = nullptr;
        size_t size = 0;
        std::FILE* err = open_memstream(&buffer, &size);
        ASSERT_NE(err, nullptr) << "expected a memory stream";
        print_replay_line(err, seed);
        std::fclose(err);
        EXPECT_EQ(std::string(buffer, size), expected) << "for seed " << seed;
        std::free(buffer);
    }
}

}  // namespace
