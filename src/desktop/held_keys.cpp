// SPDX-License-Identifier: MIT
// Which keys are down, and how the server repeats them, from the keyboard
// extension where the server has it (the player's own repeat settings, and
// which keys repeat at all: Shift, for one, does not), else from the core
// protocol with X's default timing. Then, on a connection of the wait's own,
// whether those keys are still down. Needs: Xlib with XKB, GLX.
#include "desktop/held_keys.h"

#include <GL/glx.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <cstring>

namespace {

// X's own defaults, for a server without the keyboard extension.
constexpr int CORE_REPEAT_DELAY_MS = 660;
constexpr int CORE_REPEAT_INTERVAL_MS = 40;

// Keeps in `down` only the keys that `repeating` has; true if one is left.
bool keep_repeating(unsigned char* down, const unsigned char* repeating)
{
    bool any = false;
    for (int at = 0; at < KEYMAP_BYTES; ++at) {
        down[at] &= repeating[at];
        any = any || down[at] != 0;
    }
    return any;
}

bool read_keyboard_extension(Display* display, HeldKeys& held)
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
                                  keep_repeating(held.repeating_down, controls.per_key_repeat);
        held.repeat_delay_ms = controls.repeat_delay;
        held.repeat_interval_ms = controls.repeat_interval;
    }
    XkbFreeKeyboard(keyboard, 0, True);
    return read;
}

void read_core_keyboard(Display* display, HeldKeys& held)
{
    XKeyboardState state;
    XGetKeyboardControl(display, &state);
    held.repeating_key_down =
        state.global_auto_repeat == AutoRepeatModeOn &&
        keep_repeating(held.repeating_down, reinterpret_cast<unsigned char*>(state.auto_repeats));
    held.repeat_delay_ms = CORE_REPEAT_DELAY_MS;
    held.repeat_interval_ms = CORE_REPEAT_INTERVAL_MS;
}

void query_keymap(Display* display, unsigned char* down)
{
    char keymap[KEYMAP_BYTES];
    XQueryKeymap(display, keymap);
    std::memcpy(down, keymap, KEYMAP_BYTES);
}

// The watch's connection, the keys it asks after, and whether the server
// has gone from under it.
Display* watch_display = nullptr;
unsigned char watched_keys[KEYMAP_BYTES];
bool watch_lost = false;
int (*io_error_handler_before_watch)(Display*) = nullptr;

// Xlib's process-wide handler ends the game on a lost display; the watch's
// own loss comes after a written report, so it only marks the watch lost.
int watch_io_error(Display* display)
{
    if (display == watch_display) return 0;
    return io_error_handler_before_watch ? io_error_handler_before_watch(display) : 0;
}

void watch_connection_lost(Display*, void*)
{
    watch_lost = true;
}

bool is_xwayland(Display* display)
{
    int opcode, event, error;
    return XQueryExtension(display, "XWAYLAND", &opcode, &event, &error);
}

}  // namespace

HeldKeys read_held_keys()
{
    return read_held_keys_on(glXGetCurrentDisplay());
}

HeldKeys read_held_keys_on(Display* display)
{
    HeldKeys held = {false, 0, 0, {}, {}};
    if (!display) return held;
    held.display_name = DisplayString(display);
    query_keymap(display, held.repeating_down);
    if (!read_keyboard_extension(display, held)) read_core_keyboard(display, held);
    return held;
}

bool watch_held_keys(const HeldKeys& held)
{
    if (watch_display || held.display_name.empty()) return false;
    Display* display = XOpenDisplay(held.display_name.c_str());
    if (!display) return false;
    watch_display = display;
    watch_lost = false;
    io_error_handler_before_watch = XSetIOErrorHandler(watch_io_error);
    XSetIOErrorExitHandler(display, watch_connection_lost, nullptr);
    if (is_xwayland(display) || watch_lost) {  // the server may go as it is asked
        stop_watching_held_keys();
        return false;
    }
    std::memcpy(watched_keys, held.repeating_down, KEYMAP_BYTES);
    return true;
}

HeldKeysNow held_keys_now()
{
    if (!watch_display || watch_lost) return HeldKeysNow::UNKNOWN;
    unsigned char down[KEYMAP_BYTES];
    query_keymap(watch_display, down);
    if (watch_lost) return HeldKeysNow::UNKNOWN;
    return keep_repeating(down, watched_keys) ? HeldKeysNow::DOWN : HeldKeysNow::UP;
}

void stop_watching_held_keys()
{
    if (!watch_display) return;
    // A lost connection is left as it is: closing it would only write to it.
    if (!watch_lost) XCloseDisplay(watch_display);
    watch_display = nullptr;
    XSetIOErrorHandler(io_error_handler_before_watch);
}
