// SPDX-License-Identifier: MIT
// One key from the console after the report: read from the controlling
// terminal, without echo and without Enter.
#pragma once

// Returns once a key typed after the call has been read, or at once when
// there is no terminal. The terminal's settings are restored exactly as they
// were, also when a signal ends the wait or stops it for a while.
void wait_for_console_key();
