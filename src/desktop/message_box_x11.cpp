// SPDX-License-Identifier: MIT
// The message box on plain Xlib: a small fixed-size dialog with the caption
// as its title, the text, and one OK button. It opens a connection of its
// own to the game's display, so it works before the game's main loop runs
// and takes none of GLUT's events. It belongs to the game's window: transient
// for it, centred on it on the monitor that holds it, and the keyboard goes
// back to it when the box closes. It takes the keyboard focus itself, so
// Return reaches it without a window manager, and it closes on the release
// of a key whose press it saw, so a held key never reaches the game and a key
// still held from before closes nothing. It is modal for the game's window,
// so window managers send the game's focus to it, and it carries the game's
// class, process, machine and icon, so docks group it with the game. Another
// client killing or destroying it (as a "force quit" does) counts as
// dismissing it, and the game goes on. This file asks the server and draws;
// the numbers it draws by, and which keys close the box, are worked out in
// message_box_layout.cpp. Needs: Xlib (1.7 or later, for the display's exit
// handler) with XKB, Xinerama.
//
// The box runs in the game's process, trading Xlib's process-wide handlers
// while it is up. A box in a program of its own, started by posix_spawn, was
// tried on the bare server and under openbox, fluxbox, icewm, awesome,
// xfwm4, xcompmgr and picom: it held wherever this one holds, but it took
// more code (a second program to build, install and find beside the game)
// and took the box's code out of the game's valgrind run.
#include "desktop/message_box.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xresource.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xinerama.h>
#include <X11/keysym.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "desktop/keymap.h"
#include "desktop/message_box_layout.h"
#include "desktop/window_name.h"

namespace {

// The box reads the keys held from X's own vector, with the size the rest of
// the desktop gives it.
static_assert(sizeof(XKeymapEvent::key_vector) == KEYMAP_BYTES,
              "a KeymapNotify's key vector is the server's keymap");

// Where the game's window is and which window it is; empty and None until
// the game has said. after_box is the game's own work once a box has closed.
std::string box_display;
Window box_owner = None;
void (*after_box)() = nullptr;

// Set by trap_handler while X errors are trapped: probing a window that may
// be gone must not end the program through Xlib's default handler.
bool x_error_seen = false;
int (*previous_error_handler)(Display*, XErrorEvent*) = nullptr;

// Everything one open box needs while it waits.
struct MessageWindow {
    Display* display;
    Window window;
    Window owner;  // the game's window, or None
    GC gc;
    XFontStruct* font;  // metrics of the GC's font
    bool own_font;      // font and gc were made for this box, for a high DPI
    std::vector<std::string> lines;
    BoxLayout layout;   // scaled with the font; width and height as the monitor allows
    bool button_armed;  // button 1 went down on OK; a release there dismisses
    bool destroyed;     // someone else destroyed the window: nothing left to destroy
    bool lost;          // the connection is gone: nothing left to ask the server
    Time dismissed_at;  // the server time of the event that closed the box, if it had one
    Atom wm_delete;
    BoxKeys keys;
};

int trap_handler(Display*, XErrorEvent*)
{
    x_error_seen = true;
    return 0;
}

void begin_error_trap(Display* display)
{
    XSync(display, False);
    x_error_seen = false;
    previous_error_handler = XSetErrorHandler(trap_handler);
}

// True when no error came back for the requests sent since begin_error_trap.
bool end_error_trap(Display* display)
{
    XSync(display, False);
    XSetErrorHandler(previous_error_handler);
    return !x_error_seen;
}

// A killed box loses its connection, and Xlib ends a program whose
// connection breaks twice over: its process-wide I/O error handler exits, and
// then the display's exit handler does. So while a box is up, the first
// returns for the box's display alone and hands every other connection (the
// game's) to the handler from before; the box's exit handler notes the loss
// instead of exiting.
Display* box_connection = nullptr;
int (*previous_io_error_handler)(Display*) = nullptr;

int io_error_handler(Display* display)
{
    if (display == box_connection) return 0;
    return previous_io_error_handler ? previous_io_error_handler(display) : 0;
}

void connection_lost(Display*, void* box)
{
    static_cast<MessageWindow*>(box)->lost = true;
}

// The game's window on the screen, if it still is one.
bool owner_area(Display* display, Window owner, BoxArea* area)
{
    if (owner == None) return false;
    XWindowAttributes attributes;
    Window child = None;
    begin_error_trap(display);
    const bool found = XGetWindowAttributes(display, owner, &attributes) &&
                       XTranslateCoordinates(display, owner, DefaultRootWindow(display), 0, 0,
                                             &area->x, &area->y, &child);
    const bool clean = end_error_trap(display);
    area->width = attributes.width;
    area->height = attributes.height;
    return found && clean;
}

// The monitor holding the point; the whole screen where Xinerama does not
// divide it (one monitor, or no Xinerama).
BoxArea monitor_at(Display* display, int x, int y)
{
    const int screen = DefaultScreen(display);
    const BoxArea whole{0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)};
    int count = 0;
    XineramaScreenInfo* info =
        XineramaIsActive(display) ? XineramaQueryScreens(display, &count) : nullptr;
    std::vector<BoxArea> monitors;
    monitors.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        monitors.push_back({info[i].x_org, info[i].y_org, info[i].width, info[i].height});
    if (info) XFree(info);
    return monitor_holding(monitors, whole, x, y);
}

// Where the box goes: centred on the game's window, within the monitor that
// holds the window's centre; without a window, centred on the monitor under
// the pointer.
BoxArea place_box(Display* display, Window owner, int width, int height)
{
    BoxArea window{};
    int centre_x = 0, centre_y = 0;
    if (owner_area(display, owner, &window)) {
        centre_x = window.x + window.width / 2;
        centre_y = window.y + window.height / 2;
    } else {
        Window root = None, child = None;
        int window_x = 0, window_y = 0;
        unsigned buttons = 0;
        XQueryPointer(display, DefaultRootWindow(display), &root, &child, &centre_x, &centre_y,
                      &window_x, &window_y, &buttons);
    }
    return place_on_monitor(centre_x, centre_y, width, height,
                            monitor_at(display, centre_x, centre_y));
}

int text_width(const MessageWindow& box, const std::string& line)
{
    if (!box.font) return static_cast<int>(line.size()) * 6;
    return XTextWidth(box.font, line.c_str(), static_cast<int>(line.size()));
}

// Xft.dpi from the resource database that xrdb keeps on the screen; 96
// where none is set or it makes no sense.
int desktop_dpi(Display* display)
{
    const char* resources = XResourceManagerString(display);
    if (!resources) return BOX_DEFAULT_DPI;
    XrmInitialize();
    XrmDatabase database = XrmGetStringDatabase(resources);
    char* type = nullptr;
    XrmValue value{};
    int dpi = BOX_DEFAULT_DPI;
    if (database && XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr)
        dpi = box_dpi(std::string(value.addr, value.size));
    if (database) XrmDestroyDatabase(database);
    return dpi;
}

// The default GC's font, or for a higher DPI a larger core font in a GC of
// the box's own.
void choose_font(MessageWindow* box)
{
    Display* display = box->display;
    const int screen = DefaultScreen(display);
    for (const char* name : box_fonts_for_dpi(desktop_dpi(display))) {
        box->font = XLoadQueryFont(display, name);
        if (!box->font) continue;  // not installed on this server
        XGCValues values{};
        values.foreground = BlackPixel(display, screen);
        values.background = WhitePixel(display, screen);
        values.font = box->font->fid;
        box->gc = XCreateGC(display, RootWindow(display, screen),
                            GCForeground | GCBackground | GCFont, &values);
        box->own_font = true;
        return;
    }
    box->gc = DefaultGC(display, screen);
    box->font = XQueryFont(display, XGContextFromGC(box->gc));
}

void measure(MessageWindow* box)
{
    // A font of the box's own scales the layout to its height.
    BoxFont font{BOX_DEFAULT_FONT_HEIGHT, 10, 3};
    if (box->font) {
        font.ascent = box->font->ascent;
        font.descent = box->font->descent;
        if (box->own_font) font.height = font.ascent + font.descent;
    }
    box->layout = measure_box(box->lines, font,
                              [box](const std::string& line) { return text_width(*box, line); });
}

void set_title(Display* display, Window window, const char* caption)
{
    XStoreName(display, window, caption);
    set_utf8_window_name(display, window, caption);
}

// A dialog of fixed size that wants the focus, closable from the title bar.
void set_window_manager_hints(MessageWindow* box, const BoxArea& place)
{
    Display* display = box->display;
    XSizeHints* size = XAllocSizeHints();
    if (size) {
        size->flags = PPosition | PMinSize | PMaxSize;
        size->x = place.x;
        size->y = place.y;
        size->min_width = size->max_width = box->layout.width;
        size->min_height = size->max_height = box->layout.height;
        XSetWMNormalHints(display, box->window, size);
        XFree(size);
    }
    XWMHints* wm = XAllocWMHints();
    if (wm) {
        wm->flags = InputHint | StateHint;
        wm->input = True;
        wm->initial_state = NormalState;
        XSetWMHints(display, box->window, wm);
        XFree(wm);
    }
    const Atom window_type = XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
    const Atom dialog = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
    XChangeProperty(display, box->window, window_type, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&dialog), 1);
    box->wm_delete = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, box->window, &box->wm_delete, 1);
}

// One of the game's own: the game's window already says who it is (its
// class, process, machine and icon), and the box says the same.
void take_owner_identity(const MessageWindow& box)
{
    if (box.owner == None) return;
    Display* display = box.display;
    const char* names[] = {"WM_CLASS", "_NET_WM_PID", "WM_CLIENT_MACHINE", "_NET_WM_ICON"};
    begin_error_trap(display);
    for (const char* name : names) {
        const Atom property = XInternAtom(display, name, False);
        Atom type = None;
        int format = 0;
        unsigned long count = 0, left = 0;
        unsigned char* value = nullptr;
        // The length is in 32-bit units: enough for the icon's four sizes.
        if (XGetWindowProperty(display, box.owner, property, 0, 1L << 20, False, AnyPropertyType,
                               &type, &format, &count, &left, &value) == Success &&
            type != None && value)
            XChangeProperty(display, box.window, property, type, format, PropModeReplace, value,
                            static_cast<int>(count));
        if (value) XFree(value);
    }
    end_error_trap(display);
}

// Transient for the game's window and modal for it: window managers then
// keep the game's focus on the box while it is up.
void belong_to_owner(const MessageWindow& box)
{
    if (box.owner == None) return;
    Display* display = box.display;
    XSetTransientForHint(display, box.window, box.owner);
    const Atom modal = XInternAtom(display, "_NET_WM_STATE_MODAL", False);
    XChangeProperty(display, box.window, XInternAtom(display, "_NET_WM_STATE", False), XA_ATOM, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&modal), 1);
    XWMHints* wm = XGetWMHints(display, box.window);
    if (wm) {
        wm->flags |= WindowGroupHint;
        wm->window_group = box.owner;
        XSetWMHints(display, box.window, wm);
        XFree(wm);
    }
    take_owner_identity(box);
}

void create_window(MessageWindow* box, const char* caption)
{
    Display* display = box->display;
    const int screen = DefaultScreen(display);
    BoxLayout& layout = box->layout;
    const BoxArea place = place_box(display, box->owner, layout.width, layout.height);
    layout.width = place.width;
    layout.height = place.height;
    box->window = XCreateSimpleWindow(display, RootWindow(display, screen), place.x, place.y,
                                      static_cast<unsigned>(layout.width),
                                      static_cast<unsigned>(layout.height), 1,
                                      BlackPixel(display, screen), WhitePixel(display, screen));
    set_title(display, box->window, caption);
    set_window_manager_hints(box, place);
    belong_to_owner(*box);
    XSelectInput(display, box->window,
                 ExposureMask | KeyPressMask | KeyReleaseMask | KeymapStateMask | ButtonPressMask |
                     ButtonReleaseMask | StructureNotifyMask);
}

bool on_button(const MessageWindow& box, int x, int y)
{
    return area_contains(box_button(box.layout), x, y);
}

void draw(const MessageWindow& box)
{
    Display* display = box.display;
    const BoxLayout& layout = box.layout;
    XClearWindow(display, box.window);
    int baseline = layout.margin + layout.ascent;
    for (const std::string& line : box.lines) {
        XDrawString(display, box.window, box.gc, layout.margin, baseline, line.c_str(),
                    static_cast<int>(line.size()));
        baseline += layout.line_height;
    }
    const BoxArea button = box_button(layout);
    const int left = button.x, top = button.y;
    const int width = button.width, height = button.height;
    XDrawRectangle(display, box.window, box.gc, left, top, width - 1, height - 1);
    if (box.button_armed)
        XDrawRectangle(display, box.window, box.gc, left + 2, top + 2, width - 5, height - 5);
    const std::string ok = "OK";
    XDrawString(display, box.window, box.gc, left + (width - text_width(box, ok)) / 2,
                top + (height + layout.ascent) / 2 - 1, ok.c_str(), 2);
}

// Focus goes to the box once the server has made it viewable; before that
// XSetInputFocus would fail.
void take_focus(const MessageWindow& box)
{
    begin_error_trap(box.display);
    XSetInputFocus(box.display, box.window, RevertToParent, CurrentTime);
    end_error_trap(box.display);
}

bool is_dismiss_key(XKeyEvent* key)
{
    const KeySym symbol = XLookupKeysym(key, 0);
    return std::any_of(std::begin(BOX_CLOSE_KEYS), std::end(BOX_CLOSE_KEYS),
                       [symbol](const BoxCloseKey& close) { return close.keysym == symbol; });
}

// Handles one event; true once the box has been dismissed.
bool handle_event(MessageWindow* box, XEvent* event)
{
    switch (event->type) {
    case Expose:
        if (event->xexpose.count == 0) draw(*box);
        return false;
    case MapNotify: take_focus(*box); return false;
    case KeymapNotify: note_box_keys_held(&box->keys, event->xkeymap.key_vector); return false;
    case KeyPress: box_key_pressed(&box->keys, event->xkey.keycode); return false;
    case KeyRelease:
        box->dismissed_at = event->xkey.time;
        return box_key_released(&box->keys, event->xkey.keycode, is_dismiss_key(&event->xkey));
    case ButtonPress:
        box->button_armed =
            event->xbutton.button == Button1 && on_button(*box, event->xbutton.x, event->xbutton.y);
        draw(*box);
        return false;
    case ButtonRelease: {
        const bool clicked = box->button_armed && event->xbutton.button == Button1 &&
                             on_button(*box, event->xbutton.x, event->xbutton.y);
        box->button_armed = false;
        box->dismissed_at = event->xbutton.time;
        draw(*box);
        return clicked;
    }
    case ClientMessage:
        box->dismissed_at = static_cast<Time>(event->xclient.data.l[1]);
        return static_cast<Atom>(event->xclient.data.l[0]) == box->wm_delete;
    case DestroyNotify:
        box->dismissed_at = CurrentTime;  // the event carries no time
        box->destroyed = event->xdestroywindow.window == box->window;
        return box->destroyed;
    default: return false;
    }
}

// Waits on the connection rather than in XNextEvent, so a connection that
// breaks ends the wait here instead of inside Xlib.
void wait_for_dismissal(MessageWindow* box)
{
    pollfd connection{ConnectionNumber(box->display), POLLIN, 0};
    for (;;) {
        while (!box->lost && XPending(box->display) > 0) {
            XEvent event;
            XNextEvent(box->display, &event);
            if (handle_event(box, &event)) return;
        }
        if (box->lost) return;
        if (poll(&connection, 1, -1) < 0 && errno != EINTR) return;
    }
}

// The box lets go of the keyboard before it goes, at the time of the
// dismissal, and marks that time as the game's latest user time. Were the
// box destroyed with the focus, the server would move the focus to its
// window manager's frame and then, as the frame goes, to nothing, each
// time stamped with the moment it happens; a manager that stamps its own
// focus change with the time of the last event it saw (awesome does) then
// has the change ignored as older, unless something newer reached it
// first. The property's change reaches it before the box's destruction.
void close_window(const MessageWindow& box, bool ewmh_manager)
{
    Display* display = box.display;
    Window focus = None;
    int revert = RevertToNone;
    XGetInputFocus(display, &focus, &revert);
    begin_error_trap(display);
    if (box.dismissed_at != CurrentTime) {
        if (focus == box.window) XSetInputFocus(display, None, RevertToNone, box.dismissed_at);
        if (ewmh_manager && box.owner != None) {
            const unsigned long user_time = box.dismissed_at;
            XChangeProperty(display, box.owner, XInternAtom(display, "_NET_WM_USER_TIME", False),
                            XA_CARDINAL, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&user_time), 1);
        }
    }
    XDestroyWindow(display, box.window);
    end_error_trap(display);
}

// A window manager that announces EWMH names a window of its own on the
// root, and that window names itself: a name left over from a manager that
// has gone points nowhere or elsewhere.
bool ewmh_manager_runs(Display* display)
{
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    const auto checked_window = [display, check](Window window) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, left = 0;
        unsigned char* value = nullptr;
        Window named = None;
        if (XGetWindowProperty(display, window, check, 0, 1, False, XA_WINDOW, &type, &format,
                               &count, &left, &value) == Success &&
            value && type == XA_WINDOW && format == 32 && count == 1)
            named = static_cast<Window>(*reinterpret_cast<unsigned long*>(value));
        if (value) XFree(value);
        return named;
    };
    begin_error_trap(display);
    const Window manager = checked_window(DefaultRootWindow(display));
    const bool runs = manager != None && checked_window(manager) == manager;
    return end_error_trap(display) && runs;
}

// The keyboard to the game's window. A window manager that announces EWMH
// (ewmh_manager) keeps the focus itself and is only asked, as an
// application asks, with the time of the player's dismissal (a focus set
// past it is one it may lose track of); without one the box sets it.
// Without a game window, the focus goes back where it was.
void return_focus(Display* display, bool ewmh_manager, Window owner, Time when, Window previous,
                  int previous_revert)
{
    begin_error_trap(display);
    if (ewmh_manager) {
        if (owner != None) {
            XEvent request{};
            request.xclient.type = ClientMessage;
            request.xclient.window = owner;
            request.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
            request.xclient.format = 32;
            request.xclient.data.l[0] = 1;  // from an application
            request.xclient.data.l[1] = static_cast<long>(when);
            XSendEvent(display, DefaultRootWindow(display), False,
                       SubstructureRedirectMask | SubstructureNotifyMask, &request);
        }
    } else if (owner == None) {
        XSetInputFocus(display, previous, previous_revert, CurrentTime);
    } else {
        XSetInputFocus(display, owner, RevertToParent, CurrentTime);
    }
    end_error_trap(display);
}

// After a lost connection the box's own display can say nothing more: a
// short-lived one hands the keyboard back.
void return_focus_anew(Window owner, Window previous, int previous_revert)
{
    Display* display = XOpenDisplay(box_display.c_str());
    if (!display) return;
    return_focus(display, ewmh_manager_runs(display), owner, CurrentTime, previous,
                 previous_revert);
    XCloseDisplay(display);
}

}  // namespace

void set_message_box_owner(const char* display_name, unsigned long window, void (*box_closed)())
{
    box_display = display_name ? display_name : "";
    box_owner = window;
    after_box = box_closed;
}

void show_message_box(const char* caption, const char* text)
{
    // Without a screen to show it on, the text on standard error is all.
    if (box_display.empty()) return;
    Display* display = XOpenDisplay(box_display.c_str());
    if (!display) return;
    MessageWindow box{};
    box_connection = display;
    previous_io_error_handler = XSetIOErrorHandler(io_error_handler);
    XSetIOErrorExitHandler(display, connection_lost, &box);
    Window previous_focus = None;
    int previous_revert = RevertToPointerRoot;
    XGetInputFocus(display, &previous_focus, &previous_revert);
    // Repeats of a held key then come as presses alone, not as a release
    // and a press each, so only the real release closes the box.
    XkbSetDetectableAutoRepeat(display, True, nullptr);

    box.display = display;
    box.owner = box_owner;
    box.lines = split_box_lines(text);
    choose_font(&box);
    measure(&box);
    create_window(&box, caption ? caption : "");
    XMapRaised(display, box.window);
    wait_for_dismissal(&box);

    // The game's own work comes before the keyboard goes back, so that what
    // it drops is what was typed while the box was up, never a key pressed
    // once the game has the keyboard again.
    if (box.lost) {
        if (after_box) after_box();
        return_focus_anew(box.owner, previous_focus, previous_revert);
    } else {
        // Asked once, as the box closes: the same manager takes the user time
        // and the request for the keyboard.
        const bool ewmh_manager = ewmh_manager_runs(display);
        if (!box.destroyed) close_window(box, ewmh_manager);
        if (after_box) after_box();
        return_focus(display, ewmh_manager, box.owner, box.dismissed_at, previous_focus,
                     previous_revert);
    }
    if (box.own_font) {
        XFreeGC(display, box.gc);
        XFreeFont(display, box.font);
    } else if (box.font) {
        XFreeFontInfo(nullptr, box.font, 1);
    }
    XCloseDisplay(display);
    XSetIOErrorHandler(previous_io_error_handler);
    box_connection = nullptr;
}
