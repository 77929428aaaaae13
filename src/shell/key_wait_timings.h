// SPDX-License-Identifier: MIT
// Every timing of the console key wait after the report, each with its
// reason, written here alone: the wait's code uses these, and the manual
// page, which states them, is held to them by a test.
#pragma once

// --- A key held as the window closes -------------------------------------
// Its repeats go to whichever window takes the keyboard next, often the
// player's terminal, which cannot tell a repeat from a press. The X server
// can: the wait watches the keys that were down at the close and throws away
// what the terminal sends until every one of them is up.

// How often the X server is asked whether those keys are still down.
constexpr int HELD_KEY_POLL_MS = 10;
// After the last of them is up, what the terminal sends for this long more is
// still thrown away: a repeat already on its way from the server through the
// terminal. Short beside a tap (30 to 150 ms), so a key pressed a quarter of a
// second after a tapped quit key counts.
constexpr int RELEASE_MARGIN_MS = 50;
// A key held longer than this after the close is taken for a key pressed
// after the report: the wait is bounded, whatever the keyboard does.
constexpr int HELD_KEY_LIMIT_MS = 10000;

// Where the keys cannot be watched (no display to ask, or the server gone
// during the watch), silence is the fallback: a held key repeats a repeat
// delay after its press and then an interval apart, and the terminal passes
// each on a little later, so a terminal quiet for longer than both has had
// the key let go. The delay is the player's own and may be long: bounded.
constexpr int REPEAT_PASSED_ON_MS = 150;
constexpr int REPEAT_DELAY_LIMIT_MS = 2000;

// --- The key that ends the wait ------------------------------------------
// How long the next byte of a key still unfinished may take: longer than a
// slow link's gap between two bytes of one key (80 ms over a busy ssh), and
// so what Esc alone costs.
constexpr int KEY_BYTE_GAP_MS = 150;
// Bytes right after the key are a burst (or a paste from a terminal that does
// not mark one): taken while each comes within this gap of the last...
constexpr int BURST_GAP_MS = 150;
// ...for this long at most, so a terminal that never stops cannot hold the
// game.
constexpr int BURST_LIMIT_MS = 2000;
// A paste that the terminal marks (bracketed paste) is taken whole however
// its chunks are spaced, until its end mark, or for this long at most.
constexpr int PASTE_LIMIT_MS = 10000;
