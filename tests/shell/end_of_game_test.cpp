// SPDX-License-Identifier: MIT
// The end of the game's own line: the seed of the maze just played and the
// command that plays it again, exactly as a player copies it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "printed_text.h"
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
        const uint32_t played = seed;
        EXPECT_EQ(printed([played](std::FILE* err) { print_replay_line(err, played); }), expected)
            << "for seed " << seed;
    }
}

}  // namespace
