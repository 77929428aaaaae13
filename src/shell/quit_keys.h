// SPDX-License-Identifier: MIT
// The keys that end the game, written here alone: the keyboard callback ends
// the game on them and the usage names them from this list. The documents
// that name them too (the manual page, the README) and the report's notice
// line are held to it by the shell's tests.
#pragma once

#include <algorithm>
#include <iterator>
#include <string>

struct QuitKey {
    unsigned char code;  // the character GLUT hands the keyboard callback
    const char* name;    // how the player knows the key
};

inline constexpr QuitKey QUIT_KEYS[] = {{27, "Esc"}, {'Q', "Q"}, {'q', "q"}};

inline bool is_quit_key(unsigned char key)
{
    return std::any_of(std::begin(QUIT_KEYS), std::end(QUIT_KEYS),
                       [key](const QuitKey& quit) { return quit.code == key; });
}

// The names in a list, as the usage and the documents give them: "Esc, Q, q".
inline std::string quit_key_names()
{
    std::string names;
    for (const QuitKey& quit : QUIT_KEYS)
        names += (names.empty() ? "" : ", ") + std::string(quit.name);
    return names;
}
