// SPDX-License-Identifier: MIT
// The game window's identity and its message boxes, for real on an X server
// (the rig's private Xvfb, which tests/support/run_in_x_server starts around
// it): a GLUT window made as start-up makes it carries its class, process,
// machine, UTF-8 name and icon, read back on a connection of the test's own;
// and a box shown for it is transient for it and closes on the close request
// a window manager sends. The sanitizer phase runs these too, the one place
// this X code runs under AddressSanitizer.
// GoogleTest first: Xlib's macros (None, Bool) would otherwise rewrite its names.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "desktop/message_box.h"
#include "desktop/window_icon.h"
#include "desktop/window_identity.h"
#include "game_window.h"

namespace {

const char BOX_CAPTION[] = "Error";
// How long the closer looks for the box before it gives up, in polls.
constexpr int BOX_POLLS = 3000;
constexpr auto BOX_POLL = std::chrono::milliseconds(10);

// What the closer's exit status says.
enum Closer : std::uint8_t { CLOSED = 0, NO_DISPLAY = 1, NO_BOX = 2, NOT_TRANSIENT = 3 };

// One 32-bit property's items, or none.
std::vector<unsigned long> cardinals(Display* display, Window window, const char* name)
{
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    std::vector<unsigned long> values;
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, LONG_MAX / 4,
                           False, AnyPropertyType, &type, &format, &count, &after,
                           &data) == Success &&
        data && format == 32) {
        // Xlib widens each 32-bit item to a long with its sign.
        const auto* items = reinterpret_cast<const unsigned long*>(data);
        for (unsigned long i = 0; i < count; ++i) values.push_back(items[i] & 0xffffffffUL);
    }
    if (data) XFree(data);
    return values;
}

// An 8-bit property's text and its type's name, or two empty strings.
std::pair<std::string, std::string> text(Display* display, Window window, const char* name)
{
    Atom type = None;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    std::pair<std::string, std::string> found;
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, LONG_MAX / 4,
                           False, AnyPropertyType, &type, &format, &count, &after,
                           &data) == Success &&
        data && format == 8) {
        found.first.assign(reinterpret_cast<const char*>(data), count);
        char* type_name = XGetAtomName(display, type);
        found.second = type_name;
        XFree(type_name);
    }
    if (data) XFree(data);
    return found;
}

// The top-level window titled `caption`, or None.
Window window_titled(Display* display, const char* caption)
{
    Window root, parent, *children = nullptr;
    unsigned int count = 0;
    Window found = None;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return None;
    for (unsigned int i = 0; i < count && found == None; ++i) {
        char* name = nullptr;
        if (XFetchName(display, children[i], &name) && name) {
            if (std::strcmp(name, caption) == 0) found = children[i];
            XFree(name);
        }
    }
    if (children) XFree(children);
    return found;
}

// In a child process, on a connection of its own: waits for the box, checks
// that it speaks for `owner` and sends it the window manager's close request.
[[noreturn]] void close_box_for(Window owner)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display) _exit(NO_DISPLAY);
    Window box = None;
    for (int poll = 0; poll < BOX_POLLS && box == None; ++poll) {
        box = window_titled(display, BOX_CAPTION);
        if (box == None) std::this_thread::sleep_for(BOX_POLL);
    }
    if (box == None) _exit(NO_BOX);
    Window transient_for = None;
    const bool transient =
        XGetTransientForHint(display, box, &transient_for) && transient_for == owner;
    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = box;
    close.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    close.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, box, False, NoEventMask, &close);
    XCloseDisplay(display);
    _exit(transient ? CLOSED : NOT_TRANSIENT);
}

class WindowIdentity : public ::testing::Test {
protected:
    void SetUp() override
    {
        own = XOpenDisplay(nullptr);
        ASSERT_NE(own, nullptr) << "expected a connection to $DISPLAY";
        game_window = test_game_window();
        ASSERT_NE(game_window, None) << "expected the GLUT window's context current";
    }

    void TearDown() override
    {
        if (own) XCloseDisplay(own);
    }

    Display* own = nullptr;  // the test's own connection, as a window manager's
    Window game_window = None;
};

TEST_F(WindowIdentity, TheWindowCarriesTheGamesClassProcessNameAndIcon)
{
    XClassHint hint{};
    ASSERT_TRUE(XGetClassHint(own, game_window, &hint)) << "expected WM_CLASS";
    EXPECT_STREQ(hint.res_name, "kelvaron");
    EXPECT_STREQ(hint.res_class, "Kelvaron");
    XFree(hint.res_name);
    XFree(hint.res_class);
    EXPECT_EQ(cardinals(own, game_window, "_NET_WM_PID"),
              std::vector<unsigned long>{static_cast<unsigned long>(getpid())});
    char host[HOST_NAME_MAX + 1] = "";
    ASSERT_EQ(gethostname(host, sizeof host), 0);
    EXPECT_EQ(text(own, game_window, "WM_CLIENT_MACHINE").first, host);
    EXPECT_EQ(text(own, game_window, "_NET_WM_NAME"),
              std::make_pair(std::string(GAME_WINDOW_TITLE), std::string("UTF8_STRING")));
    EXPECT_EQ(cardinals(own, game_window, "_NET_WM_ICON"),
              std::vector<unsigned long>(window_icon, window_icon + window_icon_length))
        << "expected the icon's " << window_icon_length << " cardinals";
}

TEST_F(WindowIdentity, ABoxSpeaksForTheWindowAndClosesOnTheCloseRequest)
{
    show_message_boxes_on_window_display();
    const pid_t closer = fork();
    ASSERT_GE(closer, 0) << "fork: " << std::strerror(errno);
    if (closer == 0) close_box_for(game_window);
    show_message_box(BOX_CAPTION, "Failed to open DIB file 1.bmp.\n");
    int status = 0;
    ASSERT_EQ(waitpid(closer, &status, 0), closer);
    ASSERT_TRUE(WIFEXITED(status)) << "the closer ended with status " << status;
    EXPECT_EQ(WEXITSTATUS(status), CLOSED)
        << "expected the box found, transient for the game window (" << NOT_TRANSIENT
        << ": not), and closed; " << NO_BOX << ": no box titled " << BOX_CAPTION;
}

}  // namespace
