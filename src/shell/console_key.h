// SPDX-License-Identifier: MIT
// One key from the console after the report: read from the controlling
// terminal, without echo and without Enter.
#pragma once

// Returns once a key typed after the call has been read, with every byte it
// sent however slowly they came, and any paste or burst right after it,
// leaving nothing in the terminal's input; or at once when there is no
// terminal. With `held_key_quiet_ms` above 0 a key was held as the window
// closed: its repeats may be coming, so nothing counts as a key until the
// terminal has been quiet that long. The terminal's settings are restored
// exactly as they were, also when a signal ends the wait or stops it for a
// while.
void wait_for_console_key(int held_key_quiet_ms);

// Blocks the signals the wait handles on the calling thread, so the threads
// started until unblock_key_wait_signals (the GL renderer's) inherit that
// and never run the wait's handlers, which share the terminal with the main
// thread's. Called on the main thread around the making of the GL context.
void block_key_wait_signals();
void unblock_key_wait_signals();
