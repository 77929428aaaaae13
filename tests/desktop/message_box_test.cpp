// SPDX-License-Identifier: MIT
// The X11 message box for real, in a private Xvfb without a window manager:
// a small program shows one box; the test finds the window, checks its title,
// its owner and that it took the keyboard focus, dismisses it each way a
// player can (real key and button events through xdotool, the close request
// a window manager sends, or another client killing it), and sees the
// program end with status 0; an X error would have ended it with 1.
#include <gtest/gtest.h>

#include "private_x_server.h"

// After GoogleTest: Xlib defines None and Bool as macros.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int POLLS = 2000;  // with POLL_MICROSECONDS: 20 s before giving up
constexpr int POLL_MICROSECONDS = 10000;
constexpr const char* TEXT = "Failed to open DIB file 1.bmp.\n";

// The probe shows one box, owned by `owner` unless that is None.
pid_t start_probe(Window owner = None)
{
    const std::string owner_id = std::to_string(owner);
    const pid_t child = fork();
    if (child == 0) {
        execl(MESSAGE_BOX_PROBE, MESSAGE_BOX_PROBE, "Error", TEXT,
              owner == None ? static_cast<char*>(nullptr) : owner_id.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    return child;
}

// The probe's exit status, or -1 if it did not end by itself in time (then
// it is killed, so no test leaves it behind).
int wait_for_exit(pid_t child)
{
    int status = 0;
    for (int i = 0; i < POLLS; ++i) {
        if (waitpid(child, &status, WNOHANG) == child)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        usleep(POLL_MICROSECONDS);
    }
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return -1;
}

std::string window_name(Display* display, Window window)
{
    char* name = nullptr;
    std::string result;
    if (XFetchName(display, window, &name) && name) result = name;
    XFree(name);
    return result;
}

// A viewable top-level window titled "Error", once the probe has mapped it.
Window find_box(Display* display)
{
    for (int i = 0; i < POLLS; ++i) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        Window found = None;
        XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
        for (unsigned c = 0; c < count && found == None; ++c) {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(display, children[c], &attributes) &&
                attributes.map_state == IsViewable && window_name(display, children[c]) == "Error")
                found = children[c];
        }
        XFree(children);
        if (found != None) return found;
        usleep(POLL_MICROSECONDS);
    }
    return None;
}

Window focus_of(Display* display)
{
    Window focus = None;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    return focus;
}

bool wait_for_focus(Display* display, Window window)
{
    for (int i = 0; i < POLLS; ++i) {
        if (focus_of(display) == window) return true;
        usleep(POLL_MICROSECONDS);
    }
    return false;
}

std::string utf8_property(Display* display, Window window, const char* name)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string result;
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1024, False,
                           XInternAtom(display, "UTF8_STRING", False), &type, &format, &count,
                           &after, &data) == Success &&
        data)
        result.assign(reinterpret_cast<char*>(data), count);
    XFree(data);
    return result;
}

Window transient_owner(Display* display, Window window)
{
    Window owner = None;
    return XGetTransientForHint(display, window, &owner) ? owner : None;
}

// What a window manager sends when the player closes the window.
void send_close_request(Display* display, Window window)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
}

// The OK button sits centred at the bottom, 16 pixels above the edge and 26 high.
std::string click_on_ok(Display* display, Window window)
{
    XWindowAttributes attributes;
    XGetWindowAttributes(display, window, &attributes);
    return "xdotool mousemove --window " + std::to_string(window) + " " +
           std::to_string(attributes.width / 2) + " " +
           std::to_string(attributes.height - 16 - 13) + " click 1";
}

class MessageBox : public ::testing::Test {
protected:
    void SetUp() override
    {
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr) << "expected to reach the private X server";
    }

    void TearDown() override
    {
        if (display) XCloseDisplay(display);
    }

    // Starts the probe and waits for its box to be mapped and focused.
    Window show_box(pid_t* child, Window owner = None)
    {
        *child = start_probe(owner);
        const Window box = find_box(display);
        EXPECT_NE(box, None) << "expected a viewable window titled \"Error\"";
        if (box != None) {
            EXPECT_TRUE(wait_for_focus(display, box))
                << "expected the box to take the keyboard focus, focus is " << focus_of(display);
        }
        return box;
    }

    // A plain window of the test's own, shown and given the focus.
    Window focused_window(const char* name)
    {
        const int screen = DefaultScreen(display);
        const Window window =
            XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, 200, 100, 0,
                                BlackPixel(display, screen), WhitePixel(display, screen));
        XStoreName(display, window, name);
        XMapWindow(display, window);
        XSync(display, False);
        XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
        XSync(display, False);
        return window;
    }

    // Presses button 1 on OK and waits until the box has drawn it pressed
    // (its inner frame): every event sent before has then been handled.
    bool press_ok_and_see_it_drawn(Window box)
    {
        XWindowAttributes attributes;
        XGetWindowAttributes(display, box, &attributes);
        const int left = (attributes.width - 80) / 2 + 2, top = attributes.height - 16 - 26 + 2;
        const std::string press = "xdotool mousemove --window " + std::to_string(box) + " " +
                                  std::to_string(left + 20) + " " + std::to_string(top + 10) +
                                  " mousedown 1";
        if (run_command(press) != 0) return false;
        for (int i = 0; i < POLLS; ++i) {
            XImage* image = XGetImage(display, box, left, top + 10, 1, 1, AllPlanes, ZPixmap);
            const bool drawn =
                image && XGetPixel(image, 0, 0) == BlackPixel(display, DefaultScreen(display));
            if (image) XDestroyImage(image);
            if (drawn) return true;
            usleep(POLL_MICROSECONDS);
        }
        return false;
    }

    Display* display = nullptr;
};

struct DismissCase {
    const char* name;
    const char* xdotool;  // arguments for xdotool, or null for the close request
    bool click;           // click on OK instead
};

void PrintTo(const DismissCase& c, std::ostream* out)
{
    *out << c.name;
}

class DismissBox : public MessageBox, public ::testing::WithParamInterface<DismissCase> {};

TEST_P(DismissBox, EndsTheWait)
{
    XSetInputFocus(display, PointerRoot, RevertToPointerRoot, CurrentTime);
    XSync(display, False);
    pid_t child = 0;
    const Window box = show_box(&child);
    if (box != None) {
        if (GetParam().click)
            EXPECT_EQ(run_command(click_on_ok(display, box)), 0);
        else if (GetParam().xdotool)
            EXPECT_EQ(run_command(std::string("xdotool ") + GetParam().xdotool), 0);
        else
            send_close_request(display, box);
    }
    EXPECT_EQ(wait_for_exit(child), 0)
        << "expected the box dismissed by " << GetParam().name << " and the program to exit with 0";
}

INSTANTIATE_TEST_SUITE_P(Ways, DismissBox,
                         ::testing::Values(DismissCase{"Return", "key Return", false},
                                           DismissCase{"KeypadEnter", "key KP_Enter", false},
                                           DismissCase{"Space", "key space", false},
                                           DismissCase{"Escape", "key Escape", false},
                                           DismissCase{"ClickOnOk", nullptr, true},
                                           DismissCase{"CloseRequest", nullptr, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MessageBox, TitledErrorInBothNames)
{
    pid_t child = 0;
    const Window box = show_box(&child);
    if (box != None) {
        EXPECT_EQ(window_name(display, box), "Error") << "WM_NAME";
        EXPECT_EQ(utf8_property(display, box, "_NET_WM_NAME"), "Error") << "_NET_WM_NAME";
        XWindowAttributes attributes;
        XGetWindowAttributes(display, box, &attributes);
        EXPECT_LT(attributes.width, 1024) << "expected a small box, not the whole screen";
        EXPECT_LT(attributes.height, 768);
    }
    run_command("xdotool key Return");
    EXPECT_EQ(wait_for_exit(child), 0);
}

// Without the game's window there is no owner, and no X error from the
// focus being on no window at all.
TEST_F(MessageBox, NoOwnerWithoutTheGameWindow)
{
    for (Window focus : {static_cast<Window>(PointerRoot), static_cast<Window>(None)}) {
        XSetInputFocus(display, focus, RevertToPointerRoot, CurrentTime);
        XSync(display, False);
        pid_t child = 0;
        const Window box = show_box(&child);
        if (box != None) {
            EXPECT_EQ(transient_owner(display, box), static_cast<Window>(None))
                << "expected no owner with the focus at " << focus;
        }
        run_command("xdotool key Return");
        EXPECT_EQ(wait_for_exit(child), 0) << "with the focus at " << focus;
    }
}

// Another program's window (a terminal) has the focus as the box opens: the
// box still belongs to the game's window, and the keyboard goes to the game
// when the box closes, however it closes.
TEST_F(MessageBox, BelongsToTheGameWindowAndHandsItTheKeyboard)
{
    const Window game = focused_window("Kelvaron 2");
    for (const char* way : {"Return", "kill"}) {
        const Window terminal = focused_window("Terminal");
        pid_t child = 0;
        const Window box = show_box(&child, game);
        if (box != None) {
            EXPECT_EQ(transient_owner(display, box), game)
                << "expected WM_TRANSIENT_FOR the game's window, not the focused " << terminal;
            if (std::string(way) == "kill") {
                XKillClient(display, box);
                XSync(display, False);
            } else {
                run_command("xdotool key Return");
            }
        }
        EXPECT_EQ(wait_for_exit(child), 0) << "after " << way;
        EXPECT_TRUE(wait_for_focus(display, game))
            << "expected the keyboard on the game's window after " << way << ", it is on "
            << focus_of(display);
        XDestroyWindow(display, terminal);
    }
    XDestroyWindow(display, game);
    XSync(display, False);
}

// The box closes on a key's release, not its press, and only for a key whose
// press it saw: the release of a key held down from before it opened (a
// Return still held from the terminal) closes nothing.
TEST_F(MessageBox, ClosesOnTheReleaseOfAKeyItSawPressed)
{
    struct Case {
        const char* name;
        bool down_before;  // the key went down before the box opened
    };
    for (const Case& c : {Case{"pressed in the box", false}, Case{"held from before", true}}) {
        if (c.down_before) run_command("xdotool keydown Return");
        pid_t child = 0;
        const Window box = show_box(&child);
        if (box != None) {
            if (!c.down_before) run_command("xdotool keydown Return");
            EXPECT_TRUE(press_ok_and_see_it_drawn(box))
                << c.name << ": expected the box still open after Return's press";
            run_command("xdotool keyup Return");
            if (c.down_before) {
                EXPECT_TRUE(press_ok_and_see_it_drawn(box))
                    << c.name << ": expected the box still open after Return's release";
            }
        }
        run_command("xdotool mouseup 1");
        EXPECT_EQ(wait_for_exit(child), 0) << c.name;
    }
}

// A desktop set to 192 dpi (Xft.dpi, as xrdb keeps it on the screen) gets
// text twice as large, in the core font of that size, and the box with it.
TEST_F(MessageBox, GrowsWithTheDesktopDpi)
{
    struct Case {
        const char* resources;  // RESOURCE_MANAGER, or null for none
        int least_height;       // of the box, in pixels
        int most_height;
    };
    const Case cases[] = {
        {nullptr, 80, 100}, {"Xft.dpi:\t96\n", 80, 100}, {"Xft.dpi:\t192\n", 160, 200}};
    const Window root = DefaultRootWindow(display);
    for (const Case& c : cases) {
        const std::string name = c.resources ? c.resources : "no resources";
        if (c.resources)
            XChangeProperty(display, root, XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(c.resources),
                            static_cast<int>(std::strlen(c.resources)));
        else
            XDeleteProperty(display, root, XA_RESOURCE_MANAGER);
        XSync(display, False);
        pid_t child = 0;
        const Window box = show_box(&child);
        if (box != None) {
            XWindowAttributes attributes;
            XGetWindowAttributes(display, box, &attributes);
            EXPECT_GE(attributes.height, c.least_height) << name;
            EXPECT_LE(attributes.height, c.most_height) << name;
        }
        run_command("xdotool key Return");
        EXPECT_EQ(wait_for_exit(child), 0) << name;
    }
    XDeleteProperty(display, root, XA_RESOURCE_MANAGER);
    XSync(display, False);
}

// Without any display the box is skipped; the message already went to
// standard error.
TEST(MessageBoxWithoutDisplay, ReturnsAtOnce)
{
    EXPECT_EQ(run_command(std::string("env -u DISPLAY ") + MESSAGE_BOX_PROBE + " Error text"), 0);
    EXPECT_EQ(run_command(std::string("env DISPLAY=:65000 ") + MESSAGE_BOX_PROBE + " Error text"),
              0);
}

}  // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new PrivateXServer);
    return RUN_ALL_TESTS();
}
