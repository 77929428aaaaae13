// SPDX-License-Identifier: MIT
// What the console wait throws away before a key counts, as a function of
// what it knows: whether a key that repeats was down as the window closed,
// whether the X server still has it down, and how long ago things happened.
// Pure, so each rule is tested by a table without a terminal or a server.
#pragma once

#include <cstdint>

// What is known of the repeating keys that were down as the window closed.
enum class KeyWatch : std::uint8_t {
    NOTHING_HELD,  // none was down: nothing to throw away
    STILL_DOWN,    // the X server has one of them down still
    ALL_UP,        // the server has had every one of them up since all_up
    CANNOT_WATCH,  // one was down, but the server cannot be asked (no display,
                   // or it went during the watch): silence has to tell
};

struct DiscardClock {
    KeyWatch keys;
    int since_start_ms;      // since the throwing away began
    int since_all_up_ms;     // with ALL_UP: since the keys were first seen up
    int since_last_byte_ms;  // since the terminal last sent a byte, or the start
    int quiet_needed_ms;     // with CANNOT_WATCH: the silence that tells a release
};

struct DiscardStep {
    bool armed;   // a key from now on counts
    int wait_ms;  // otherwise: how long to take bytes before deciding again
};

DiscardStep next_discard_step(const DiscardClock& clock);

// The silence that tells a held key was let go, from the keyboard's repeat
// timing, for when the server cannot be asked.
int fallback_quiet_ms(int repeat_delay_ms, int repeat_interval_ms);
