// SPDX-License-Identifier: MIT
// A message box with a caption and one OK button, for the loader's failure
// messages. It lives in a library of its own (the X11 one for the game), so
// tests and the fuzzer link a recording or silent one instead.
#pragma once

#include <X11/keysym.h>

#include <string>

// The keys that close a box, on their release, written here alone: the X box
// closes on them, and the documents that name them are held to this list.
struct BoxCloseKey {
    unsigned long keysym;
    const char* name;  // how the player knows the key
};

inline constexpr BoxCloseKey BOX_CLOSE_KEYS[] = {
    {XK_Return, "Return"}, {XK_KP_Enter, "Enter"}, {XK_space, "Space"}, {XK_Escape, "Esc"}};

// The names as the documents give them: "Return, Enter, Space or Esc".
inline std::string box_close_key_names()
{
    std::string names;
    const size_t count = sizeof BOX_CLOSE_KEYS / sizeof BOX_CLOSE_KEYS[0];
    for (size_t at = 0; at < count; ++at)
        names += (at == 0           ? ""
                  : at + 1 == count ? " or "
                                    : ", ") +
                 std::string(BOX_CLOSE_KEYS[at].name);
    return names;
}

// The window the boxes belong to: the X display it is on, as XOpenDisplay
// takes its name, and its X id (0 for none). Set once the game's window
// exists. box_closed, if given, runs each time a box has closed: the game
// does there what its own connection to the display needs.
void set_message_box_owner(const char* display_name, unsigned long window,
                           void (*box_closed)() = nullptr);

// Shows the text (lines split at '\n') under the caption and returns once the
// player has dismissed it. Does nothing before a display is set (a box on
// another display would wait where the player never looks) or where that
// display cannot be opened.
void show_message_box(const char* caption, const char* text);
