// SPDX-License-Identifier: MIT
// The keys held as the game's window closes: which of them the X server goes
// on repeating, wherever the keyboard goes next, and, once GLUT's connection
// is gone, when the last of them goes up.
#pragma once

#include <cstdint>
#include <string>

#include "desktop/keymap.h"

// Xlib's Display, named without Xlib's macros (None, Status...), which
// would reach every file of the game's end that includes this one.
typedef struct _XDisplay Display;  // NOLINT(bugprone-reserved-identifier): Xlib's name

struct HeldKeys {
    bool repeating_key_down;                     // a key the server repeats is held now
    int repeat_delay_ms;                         // from a press to its first repeat
    int repeat_interval_ms;                      // between two repeats
    unsigned char repeating_down[KEYMAP_BYTES];  // which keys those are
    std::string display_name;                    // the display they are held on
};

// Asks the X server through GLUT's own connection, which needs the game's GL
// context current, as it is in every GLUT callback; nothing held and no
// display without one.
HeldKeys read_held_keys();
// The same through `display`.
HeldKeys read_held_keys_on(Display* display);

enum class HeldKeysNow : std::uint8_t {
    DOWN,     // one of the keys is still down
    UP,       // every one of them is up
    UNKNOWN,  // the server can no longer be asked
};

// Opens a connection of its own to `held`'s display, for asking after the
// keys once GLUT's is closed; false where it cannot, or where the server
// cannot see them: under Xwayland the keyboard leaves the X server with the
// window, so a key still held shows as up there. A server lost meanwhile is
// only an UNKNOWN answer, never the end of the game.
bool watch_held_keys(const HeldKeys& held);
HeldKeysNow held_keys_now();
void stop_watching_held_keys();
