// SPDX-License-Identifier: MIT
// The keyboard as the game's window closes: whether a key is still held
// that the X server goes on repeating, wherever the keyboard goes next.
#pragma once

struct HeldKeys {
    bool repeating_key_down;  // a key the server repeats is held now
    int repeat_delay_ms;      // from a press to its first repeat
    int repeat_interval_ms;   // between two repeats
};

// Asks the X server through GLUT's own connection, which needs the game's GL
// context current, as it is in every GLUT callback; all false and 0 without
// one.
HeldKeys read_held_keys();
