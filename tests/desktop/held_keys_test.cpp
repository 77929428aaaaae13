// SPDX-License-Identifier: MIT
// The held keys as the X server tells them, on the rig's private server:
// read on one connection as the window closes, then watched on one of the
// wait's own, which tells nothing held once the keys are up and gives up
// where there is no server to ask.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "desktop/held_keys.h"

// After GoogleTest, whose templates Xlib's None macro would break.
#include <X11/Xlib.h>

namespace {

struct Connection {
    Display* display = XOpenDisplay(nullptr);
    ~Connection()
    {
        if (display) XCloseDisplay(display);
    }
};

TEST(HeldKeys, NothingHeldOnAnIdleKeyboardAndItsTimingRead)
{
    Connection x;
    ASSERT_NE(x.display, nullptr) << "expected the rig's X server at DISPLAY";
    const HeldKeys held = read_held_keys_on(x.display);
    EXPECT_FALSE(held.repeating_key_down) << "expected no key down on the rig's keyboard";
    const unsigned char none[KEYMAP_BYTES] = {};
    EXPECT_EQ(std::memcmp(held.repeating_down, none, KEYMAP_BYTES), 0)
        << "expected no key in the held set";
    EXPECT_GT(held.repeat_delay_ms, 0) << "expected the server's repeat delay";
    EXPECT_GT(held.repeat_interval_ms, 0) << "expected the server's repeat interval";
    EXPECT_EQ(held.display_name, DisplayString(x.display));
}

TEST(HeldKeys, AWatchOfKeysNotDownTellsThemUp)
{
    Connection x;
    ASSERT_NE(x.display, nullptr) << "expected the rig's X server at DISPLAY";
    HeldKeys held = read_held_keys_on(x.display);
    // Every key code taken as held: none is down on the rig's keyboard.
    std::memset(held.repeating_down, 0xff, KEYMAP_BYTES);
    held.repeating_key_down = true;
    ASSERT_TRUE(watch_held_keys(held)) << "expected a watch on " << held.display_name;
    EXPECT_FALSE(watch_held_keys(held)) << "expected one watch at a time";
    EXPECT_EQ(held_keys_now(), HeldKeysNow::UP);
    stop_watching_held_keys();
    EXPECT_EQ(held_keys_now(), HeldKeysNow::UNKNOWN) << "expected nothing to ask once stopped";
}

TEST(HeldKeys, NoWatchWithoutADisplay)
{
    HeldKeys held = read_held_keys_on(nullptr);
    EXPECT_FALSE(held.repeating_key_down);
    EXPECT_FALSE(watch_held_keys(held)) << "expected no watch without a display's name";
    held.display_name = ":4093";  // no server there
    EXPECT_FALSE(watch_held_keys(held)) << "expected no watch of a display with no server";
    EXPECT_EQ(held_keys_now(), HeldKeysNow::UNKNOWN);
}

}  // namespace
