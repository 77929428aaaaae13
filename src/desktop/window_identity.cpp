// SPDX-License-Identifier: MIT
// The game window's identity, and what else the game's X connection carries
// beyond GLUT: the message boxes' owner, the keys its window got while a box
// was up, and the word when the display is lost. freeglut sets the title
// and, only under a window manager that announces EWMH, the process id;
// nothing else. Its glutCreateWindow maps the window and waits for the map
// before it returns, so anything set afterwards reaches a window manager
// only after it has managed the window. The one call freeglut makes between
// filling in its own properties and mapping is glXMakeContextCurrent, with
// the new window: the game defines that function itself, names the window
// there, and hands on to the GL library's own. There too the window gets a
// black background, so the server paints it black from the map to the first
// frame (while a message box is up, that is all the player sees of it).
// Needs: Xlib, GLX, the C library's dlsym.
//
// Withdrawing the window after glutCreateWindow, naming it and mapping it
// again, as ICCCM allows, was tried on the bare server and under openbox,
// fluxbox, icewm, awesome, xfwm4, xcompmgr and picom: a wait for WM_STATE
// alone lost the window inside fluxbox's frame in about one start in six;
// with a wait for the window back on the root as well it held, but every
// manager then showed the window, took it away and showed it again, and the
// waits took more code than this. Named before its one map, it holds under
// all of them.
#include "desktop/window_identity.h"

#include <GL/glx.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstring>

#include "desktop/message_box.h"
#include "desktop/window_icon.h"
#include "desktop/window_name.h"

namespace {

// The window named so far; None until the first window's context is bound.
Window named_window = None;

void set_class(Display* display, Window window)
{
    XClassHint* hint = XAllocClassHint();
    if (!hint) return;
    char name[] = "kelvaron";
    char class_name[] = "Kelvaron";
    hint->res_name = name;
    hint->res_class = class_name;
    XSetClassHint(display, window, hint);
    XFree(hint);
}

void set_process(Display* display, Window window)
{
    const unsigned long pid = static_cast<unsigned long>(getpid());
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
    char host[HOST_NAME_MAX + 1] = "";
    if (gethostname(host, sizeof host) != 0) return;
    host[sizeof host - 1] = '\0';
    XTextProperty machine{};
    machine.value = reinterpret_cast<unsigned char*>(host);
    machine.encoding = XA_STRING;
    machine.format = 8;
    machine.nitems = std::strlen(host);
    XSetWMClientMachine(display, window, &machine);
}

void set_name_and_icon(Display* display, Window window)
{
    set_utf8_window_name(display, window, GAME_WINDOW_TITLE);
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_ICON", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(window_icon),
                    static_cast<int>(window_icon_length));
}

void name_window(Display* display, Window window)
{
    if (named_window != None || !display || window == None) return;
    named_window = window;
    set_class(display, window);
    set_process(display, window);
    set_name_and_icon(display, window);
    XSetWindowBackground(display, window, BlackPixel(display, DefaultScreen(display)));
}

using MakeContextCurrent = Bool (*)(Display*, GLXDrawable, GLXDrawable, GLXContext);

}  // namespace

// Stands in front of the GL library's function of that name, which freeglut
// calls with the new window just before mapping it.
extern "C" Bool glXMakeContextCurrent(Display* dpy, GLXDrawable draw, GLXDrawable read,
                                      GLXContext ctx)
{
    static const auto gl_library_own =
        reinterpret_cast<MakeContextCurrent>(dlsym(RTLD_NEXT, "glXMakeContextCurrent"));
    name_window(dpy, draw);
    return gl_library_own ? gl_library_own(dpy, draw, read, ctx) : False;
}

void name_game_window()
{
    name_window(glXGetCurrentDisplay(), glXGetCurrentDrawable());
}

namespace {

// While a box is up the game is not running yet, but its window can still
// get the keyboard (a click on it, Alt-Tab): what was typed there then must
// not act once play begins. The round trip puts everything the server sent
// before the box closed into GLUT's queue, where it is taken out unread.
void drop_keys_sent_to_window()
{
    Display* display = glXGetCurrentDisplay();
    if (!display) return;
    const Window window = glXGetCurrentDrawable();
    XSync(display, False);
    XEvent event;
    while (XCheckWindowEvent(display, window, KeyPressMask | KeyReleaseMask, &event)) {}
}

}  // namespace

// GLUT keeps its X connection to itself; the current GL context's display is
// that connection, so its name is the one GLUT opened, from -display or
// $DISPLAY, and the context's drawable is the game's window.
void show_message_boxes_on_window_display()
{
    Display* display = glXGetCurrentDisplay();
    if (display)
        set_message_box_owner(DisplayString(display), glXGetCurrentDrawable(),
                              drop_keys_sent_to_window);
}

namespace {

void (*display_lost_ending)(const char*) = nullptr;

// A lost connection is Xlib's to notice, inside whatever call of GLUT or of
// the GL library meets it; Xlib's process-wide handler is the one place that
// hears of it.
int display_lost(Display* display)
{
    if (display_lost_ending) display_lost_ending(DisplayString(display));
    return 0;  // Xlib's exit handler ends the process then
}

}  // namespace

void end_game_when_display_lost(void (*ending)(const char* display_name))
{
    display_lost_ending = ending;
    XSetIOErrorHandler(display_lost);
}
