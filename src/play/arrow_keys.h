// SPDX-License-Identifier: MIT
// The arrow keys, written here alone: what each one's step is and how a
// player is told it. The step rules move the ball by this table, the usage
// names the keys from it, and the documents that name them too (the manual
// page, the README) are held to it by the shell's tests.
#pragma once

// GLUT's codes for the arrow keys.
constexpr int KEY_LEFT = 100;
constexpr int KEY_UP = 101;
constexpr int KEY_RIGHT = 102;
constexpr int KEY_DOWN = 103;

struct ArrowKey {
    int code;            // GLUT's code, as the special-key callback gets it
    const char* name;    // how the usage and the manual page name the key
    const char* symbol;  // how the README's table of keys shows it
    int step_x, step_z;  // the cell it rolls the ball to, from the ball's
    // Where that cell is as the player sees it: the camera never turns and
    // looks down the maze's rows from the side of its last row.
    const char* way;
};

inline constexpr ArrowKey ARROW_KEYS[] = {
    {KEY_LEFT, "Left", "←", -1, 0, "to the left"},
    {KEY_RIGHT, "Right", "→", 1, 0, "to the right"},
    {KEY_UP, "Up", "↑", 0, -1, "away from you"},
    {KEY_DOWN, "Down", "↓", 0, 1, "towards you"},
};

// The entry for GLUT's code, or null for a key that is not an arrow.
inline const ArrowKey* find_arrow_key(int code)
{
    for (const ArrowKey& arrow : ARROW_KEYS)
        if (arrow.code == code) return &arrow;
    return nullptr;
}
