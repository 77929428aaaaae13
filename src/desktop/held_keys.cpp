// SPDX-License-Identifier: MIT
// Which keys are down, and how the server repeats them, from the keyboard
// extension where the server has it (the player's own repeat settings, and
// which keys repeat at all: Shift, for one, does not), else from the core
// protocol with X's default timing. Needs: Xlib with XKB, GLX.
#include "desktop/held_keys.h"

#include <GL/glx.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

namespace {

// X's own defaults, for a server without the keyboard extension.
constexpr int CORE_REPEAT_DELAY_MS = 660;
constexpr int CORE_REPEAT_INTERVAL_MS = 40;

constexpr int KEYMAP_BYTES = 32;  // one bit per key code

bool any_in_both(const char* down, const unsigned char* repeating)
{
    for (int at = 0; at < KEYMAP_BYTES; ++at)
        if (static_cast<unsigned char>(down[at]) & repeating[at]) return true;
    return false;
}

bool read_keyboard_extension(Display* display, const char* down, HeldKeys& held)
{
    int opcode, event, error, major = XkbMajorVersion, minor = XkbMinorVersion;
    if (!XkbQueryExtension(display, &opcode, &event, &error, &major, &minor)) return false;
    XkbDescPtr keyboard = XkbAllocKeyboard();
    if (!keyboard) return false;
    const bool read =
        XkbGetControls(display, XkbRepeatKeysMask | XkbPerKeyRepeatMask | XkbControlsEnabledMask,
                       keyboard) == Success &&
        keyboard->ctrls;
    if (read) {
        const XkbControlsRec& controls = *keyboard->ctrls;
        held.repeating_key_down = (controls.enabled_ctrls & XkbRepeatKeysMask) &&
                                  any_in_both(down, controls.per_key_repeat);
        held.repeat_delay_ms = controls.repeat_delay;
        held.repeat_interval_ms = controls.repeat_interval;
    }
    XkbFreeKeyboard(keyboard, 0, True);
    return read;
}

void read_core_keyboard(Display* display, const char* down, HeldKeys& held)
{
    XKeyboardState state;
    XGetKeyboardControl(display, &state);
    held.repeating_key_down =
        state.global_auto_repeat == AutoRepeatModeOn &&
        any_in_both(down, reinterpret_cast<const unsigned char*>(state.auto_repeats));
    held.repeat_delay_ms = CORE_REPEAT_DELAY_MS;
    held.repeat_interval_ms = CORE_REPEAT_INTERVAL_MS;
}

}  // namespace

HeldKeys read_held_keys()
{
    HeldKeys held = {false, 0, 0};
    Display* display = glXGetCurrentDisplay();
    if (!display) return held;
    char down[KEYMAP_BYTES];
    XQueryKeymap(display, down);
    if (!read_keyboard_extension(display, down, held)) read_core_keyboard(display, down, held);
    return held;
}
