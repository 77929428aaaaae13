// SPDX-License-Identifier: MIT
// What the console wait throws away before a key counts, step by step: a
// key held at the close is thrown away while the server has it down and for
// a short margin after, a tap costs only that margin, a key that does not
// repeat costs nothing, and every wait ends at its bound.
#include <gtest/gtest.h>

#include "shell/key_wait_rules.h"
#include "shell/key_wait_timings.h"

namespace {

struct StepCase {
    const char* name;
    DiscardClock clock;
    DiscardStep step;
};

constexpr int QUIET = 810;  // X's default delay, 660 ms, and the margin for passing on

const StepCase STEP_CASES[] = {
    {"nothing held: a key counts at once", {KeyWatch::NOTHING_HELD, 0, 0, 0, QUIET}, {true, 0}},
    {"nothing held, a byte just came", {KeyWatch::NOTHING_HELD, 5, 0, 0, QUIET}, {true, 0}},
    {"held: ask again soon", {KeyWatch::STILL_DOWN, 0, 0, 0, QUIET}, {false, HELD_KEY_POLL_MS}},
    {"held long, repeats coming: still thrown away",
     {KeyWatch::STILL_DOWN, 9000, 0, 0, QUIET},
     {false, HELD_KEY_POLL_MS}},
    {"held nearly to the cap: wait only to the cap",
     {KeyWatch::STILL_DOWN, HELD_KEY_LIMIT_MS - 3, 0, 0, QUIET},
     {false, 3}},
    {"held to the cap: a key counts",
     {KeyWatch::STILL_DOWN, HELD_KEY_LIMIT_MS, 0, 0, QUIET},
     {true, 0}},
    {"just let go: the margin", {KeyWatch::ALL_UP, 80, 0, 0, QUIET}, {false, RELEASE_MARGIN_MS}},
    {"let go, most of the margin gone",
     {KeyWatch::ALL_UP, 120, RELEASE_MARGIN_MS - 10, 0, QUIET},
     {false, 10}},
    {"let go, margin over: a key counts, whatever the silence",
     {KeyWatch::ALL_UP, 130, RELEASE_MARGIN_MS, 0, QUIET},
     {true, 0}},
    {"let go at the cap", {KeyWatch::ALL_UP, HELD_KEY_LIMIT_MS, 0, 0, QUIET}, {true, 0}},
    {"no server: wait for the silence", {KeyWatch::CANNOT_WATCH, 0, 0, 0, QUIET}, {false, QUIET}},
    {"no server, part of the silence gone",
     {KeyWatch::CANNOT_WATCH, 500, 0, 300, QUIET},
     {false, QUIET - 300}},
    {"no server, silent long enough", {KeyWatch::CANNOT_WATCH, 900, 0, QUIET, QUIET}, {true, 0}},
    {"no server, repeats to the cap",
     {KeyWatch::CANNOT_WATCH, HELD_KEY_LIMIT_MS, 0, 0, QUIET},
     {true, 0}},
    {"no server, silence past the cap cut to it",
     {KeyWatch::CANNOT_WATCH, HELD_KEY_LIMIT_MS - 100, 0, 0, QUIET},
     {false, 100}},
};

TEST(KeyWaitRules, EachStepThrowsAwayOnlyWhileAHeldKeyMayRepeat)
{
    for (const StepCase& c : STEP_CASES) {
        const DiscardStep step = next_discard_step(c.clock);
        EXPECT_EQ(step.armed, c.step.armed) << "for " << c.name;
        if (!c.step.armed) {
            EXPECT_EQ(step.wait_ms, c.step.wait_ms) << "for " << c.name;
        }
    }
}

// A tap is up within 150 ms of the close; the key after it counts once the
// margin has passed, long before a repeat delay.
TEST(KeyWaitRules, ATapCostsOnlyTheMarginAfterItsRelease)
{
    int elapsed = 0;
    const int released_at = 150;
    for (;;) {
        const bool up = elapsed >= released_at;
        const DiscardStep step =
            next_discard_step({up ? KeyWatch::ALL_UP : KeyWatch::STILL_DOWN, elapsed,
                               up ? elapsed - released_at : 0, elapsed, QUIET});
        if (step.armed) break;
        ASSERT_GT(step.wait_ms, 0) << "expected each step to wait, at " << elapsed << " ms";
        elapsed += step.wait_ms;
        ASSERT_LT(elapsed, HELD_KEY_LIMIT_MS) << "expected the wait armed after the tap";
    }
    EXPECT_LE(elapsed, released_at + RELEASE_MARGIN_MS + HELD_KEY_POLL_MS)
        << "expected a key to count by the margin after the release, got " << elapsed << " ms";
    EXPECT_GE(elapsed, released_at + RELEASE_MARGIN_MS)
        << "expected the margin after the release thrown away, armed at " << elapsed << " ms";
}

TEST(KeyWaitRules, TheSilenceWithoutAServerFollowsTheRepeatDelayWithinItsBound)
{
    const struct {
        int delay, interval, quiet;
    } cases[] = {
        {660, 40, 660 + REPEAT_PASSED_ON_MS},
        {200, 25, 200 + REPEAT_PASSED_ON_MS},
        {30, 100, 100 + REPEAT_PASSED_ON_MS},  // an interval longer than the delay
        {REPEAT_DELAY_LIMIT_MS + 5000, 40, REPEAT_DELAY_LIMIT_MS + REPEAT_PASSED_ON_MS},
        {0, 0, REPEAT_PASSED_ON_MS},
        {-5, -5, REPEAT_PASSED_ON_MS},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fallback_quiet_ms(c.delay, c.interval), c.quiet)
            << "for a delay of " << c.delay << " ms and an interval of " << c.interval << " ms";
}

}  // namespace
