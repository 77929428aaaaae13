// SPDX-License-Identifier: MIT
// The rule of what the wait throws away. A key held as the window closes
// goes on repeating into the terminal, which cannot tell a repeat from a
// press; the X server knows when the key goes up, so a tap costs only the
// margin after its release and a hold is thrown away until its release.
#include "shell/key_wait_rules.h"

#include <algorithm>

#include "shell/key_wait_timings.h"

namespace {

constexpr DiscardStep ARMED = {true, 0};

DiscardStep wait_at_most(int wait_ms, int cap_left_ms)
{
    return {false, std::min(wait_ms, cap_left_ms)};
}

}  // namespace

DiscardStep next_discard_step(const DiscardClock& clock)
{
    const int cap_left = HELD_KEY_LIMIT_MS - clock.since_start_ms;
    if (clock.keys == KeyWatch::NOTHING_HELD || cap_left <= 0) return ARMED;
    switch (clock.keys) {
    case KeyWatch::STILL_DOWN: return wait_at_most(HELD_KEY_POLL_MS, cap_left);
    case KeyWatch::ALL_UP: {
        const int left = RELEASE_MARGIN_MS - clock.since_all_up_ms;
        return left > 0 ? wait_at_most(left, cap_left) : ARMED;
    }
    case KeyWatch::CANNOT_WATCH: {
        const int left = clock.quiet_needed_ms - clock.since_last_byte_ms;
        return left > 0 ? wait_at_most(left, cap_left) : ARMED;
    }
    case KeyWatch::NOTHING_HELD: break;
    }
    return ARMED;
}

int fallback_quiet_ms(int repeat_delay_ms, int repeat_interval_ms)
{
    const int longest = std::max(repeat_delay_ms, repeat_interval_ms);
    return std::clamp(longest, 0, REPEAT_DELAY_LIMIT_MS) + REPEAT_PASSED_ON_MS;
}
