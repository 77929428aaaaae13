// SPDX-License-Identifier: MIT
// One key from the console after the report: read from the controlling
// terminal, without echo and without Enter.
#pragma once

#include "shell/key_wait_rules.h"

// What the wait is told of a key held as the game's window closed.
struct HeldKeyWatch {
    bool key_held;        // a key that the X server repeats was down at the close
    KeyWatch (*ask)();    // whether it is still down: STILL_DOWN, ALL_UP, or
                          // CANNOT_WATCH once the server is gone; null where
                          // the server cannot be asked at all
    int quiet_needed_ms;  // the silence that tells its release without a server
};

// Returns once a key typed after the call has been read, with every byte it
// sent however slowly they came, and any burst or marked paste right after
// it, leaving nothing in the terminal's input; or at once when there is no
// terminal. While a key held at the close may be repeating, nothing counts
// as a key (key_wait_rules.h). The terminal's settings are restored exactly
// as they were, also when a signal ends the wait or stops it for a while.
void wait_for_console_key(const HeldKeyWatch& held);

// Blocks the signals the wait handles on the calling thread, so the threads
// started until unblock_key_wait_signals (the GL renderer's) inherit that
// and never run the wait's handlers, which share the terminal with the main
// thread's. Called on the main thread around the making of the GL context.
void block_key_wait_signals();
void unblock_key_wait_signals();
