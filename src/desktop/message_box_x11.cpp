// SPDX-License-Identifier: MIT
// The message box on plain Xlib: a small fixed-size top-level window with the
// caption as its title, the text, and one OK button. It opens a connection
// of its own to the game's display, so it works before the game's main loop
// runs and takes none of GLUT's events, and it takes the keyboard focus
// itself, so Return reaches it without a window manager. It is owned
// (transient) by whichever window had the focus, when that is a real window.
// Needs: Xlib only.
#include "desktop/message_box.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int MARGIN = 16;
constexpr int LINE_GAP = 4;
constexpr int MIN_WIDTH = 240;
constexpr int BUTTON_WIDTH = 80;
constexpr int BUTTON_HEIGHT = 26;

// Where the game's window is; empty until the game has said.
std::string box_display;

// Set by trap_handler while X errors are trapped: probing a window that may
// be gone must not end the program through Xlib's default handler.
bool x_error_seen = false;
int (*previous_error_handler)(Display*, XErrorEvent*) = nullptr;

// Everything one open box needs while it waits.
struct MessageWindow {
    Display* display;
    Window window;
    GC gc;
    XFontStruct* font;  // metrics of the GC's font, for layout only
    std::vector<std::string> lines;
    int width;
    int height;
    int line_height;
    int ascent;
    bool button_armed;  // button 1 went down on OK; a release there dismisses
    bool destroyed;     // someone else destroyed the window: nothing left to destroy
    Atom wm_delete;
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

std::vector<std::string> split_lines(const char* text)
{
    std::vector<std::string> lines(1);
    for (const char* c = text ? text : ""; *c; ++c) {
        if (*c == '\n')
            lines.emplace_back();
        else
            lines.back() += *c;
    }
    if (lines.size() > 1 && lines.back().empty())
        lines.pop_back();  // a closing newline ends the last line; it starts none
    return lines;
}

// Without a window manager the focus may be PointerRoot or None; then there
// is no owner. A focus window that vanished meanwhile is no owner either.
Window focused_owner(Display* display)
{
    Window focus = None;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    if (focus == None || focus == PointerRoot || focus == DefaultRootWindow(display)) return None;
    XWindowAttributes attributes;
    begin_error_trap(display);
    const Status found = XGetWindowAttributes(display, focus, &attributes);
    const bool clean = end_error_trap(display);
    return found && clean ? focus : None;
}

int text_width(const MessageWindow& box, const std::string& line)
{
    if (!box.font) return static_cast<int>(line.size()) * 6;
    return XTextWidth(box.font, line.c_str(), static_cast<int>(line.size()));
}

void measure(MessageWindow* box)
{
    const int screen = DefaultScreen(box->display);
    box->ascent = box->font ? box->font->ascent : 10;
    box->line_height = box->ascent + (box->font ? box->font->descent : 3) + LINE_GAP;
    int widest = 0;
    for (const std::string& line : box->lines) {
        const int width = text_width(*box, line);
        widest = width > widest ? width : widest;
    }
    const int text_height = static_cast<int>(box->lines.size()) * box->line_height;
    box->width = widest + 2 * MARGIN > MIN_WIDTH ? widest + 2 * MARGIN : MIN_WIDTH;
    box->height = MARGIN + text_height + MARGIN + BUTTON_HEIGHT + MARGIN;
    if (box->width > DisplayWidth(box->display, screen))
        box->width = DisplayWidth(box->display, screen);
    if (box->height > DisplayHeight(box->display, screen))
        box->height = DisplayHeight(box->display, screen);
}

void set_title(Display* display, Window window, const char* caption)
{
    const Atom net_wm_name = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8_string = XInternAtom(display, "UTF8_STRING", False);
    XStoreName(display, window, caption);
    XChangeProperty(display, window, net_wm_name, utf8_string, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(caption),
                    static_cast<int>(std::strlen(caption)));
}

// A dialog of fixed size that wants the focus, closable from the title bar.
void set_window_manager_hints(MessageWindow* box, int x, int y)
{
    Display* display = box->display;
    XSizeHints* size = XAllocSizeHints();
    if (size) {
        size->flags = PPosition | PMinSize | PMaxSize;
        size->x = x;
        size->y = y;
        size->min_width = size->max_width = box->width;
        size->min_height = size->max_height = box->height;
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

void create_window(MessageWindow* box, const char* caption, Window owner)
{
    Display* display = box->display;
    const int screen = DefaultScreen(display);
    const int x = (DisplayWidth(display, screen) - box->width) / 2;
    const int y = (DisplayHeight(display, screen) - box->height) / 2;
    box->window =
        XCreateSimpleWindow(display, RootWindow(display, screen), x, y,
                            static_cast<unsigned>(box->width), static_cast<unsigned>(box->height),
                            1, BlackPixel(display, screen), WhitePixel(display, screen));
    set_title(display, box->window, caption);
    set_window_manager_hints(box, x, y);
    if (owner != None) XSetTransientForHint(display, box->window, owner);
    XSelectInput(
        display, box->window,
        ExposureMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask | StructureNotifyMask);
}

int button_left(const MessageWindow& box)
{
    return (box.width - BUTTON_WIDTH) / 2;
}

int button_top(const MessageWindow& box)
{
    return box.height - MARGIN - BUTTON_HEIGHT;
}

bool on_button(const MessageWindow& box, int x, int y)
{
    return x >= button_left(box) && x < button_left(box) + BUTTON_WIDTH && y >= button_top(box) &&
           y < button_top(box) + BUTTON_HEIGHT;
}

void draw(const MessageWindow& box)
{
    Display* display = box.display;
    XClearWindow(display, box.window);
    int baseline = MARGIN + box.ascent;
    for (const std::string& line : box.lines) {
        XDrawString(display, box.window, box.gc, MARGIN, baseline, line.c_str(),
                    static_cast<int>(line.size()));
        baseline += box.line_height;
    }
    const int left = button_left(box), top = button_top(box);
    XDrawRectangle(display, box.window, box.gc, left, top, BUTTON_WIDTH - 1, BUTTON_HEIGHT - 1);
    if (box.button_armed)
        XDrawRectangle(display, box.window, box.gc, left + 2, top + 2, BUTTON_WIDTH - 5,
                       BUTTON_HEIGHT - 5);
    const std::string ok = "OK";
    XDrawString(display, box.window, box.gc, left + (BUTTON_WIDTH - text_width(box, ok)) / 2,
                top + (BUTTON_HEIGHT + box.ascent) / 2 - 1, ok.c_str(), 2);
}

// Focus goes to the box once the server has made it viewable; before that
// XSetInputFocus would fail.
void take_focus(const MessageWindow& box)
{
    begin_error_trap(box.display);
    XSetInputFocus(box.display, box.window, RevertToPointerRoot, CurrentTime);
    end_error_trap(box.display);
}

bool is_dismiss_key(XKeyEvent* key)
{
    const KeySym symbol = XLookupKeysym(key, 0);
    return symbol == XK_Return || symbol == XK_KP_Enter || symbol == XK_space ||
           symbol == XK_Escape;
}

// Handles one event; true once the box has been dismissed.
bool handle_event(MessageWindow* box, XEvent* event)
{
    switch (event->type) {
    case Expose:
        if (event->xexpose.count == 0) draw(*box);
        return false;
    case MapNotify: take_focus(*box); return false;
    case KeyPress: return is_dismiss_key(&event->xkey);
    case ButtonPress:
        box->button_armed =
            event->xbutton.button == Button1 && on_button(*box, event->xbutton.x, event->xbutton.y);
        draw(*box);
        return false;
    case ButtonRelease: {
        const bool clicked = box->button_armed && event->xbutton.button == Button1 &&
                             on_button(*box, event->xbutton.x, event->xbutton.y);
        box->button_armed = false;
        draw(*box);
        return clicked;
    }
    case ClientMessage: return static_cast<Atom>(event->xclient.data.l[0]) == box->wm_delete;
    case DestroyNotify:
        box->destroyed = event->xdestroywindow.window == box->window;
        return box->destroyed;
    default: return false;
    }
}

void wait_for_dismissal(MessageWindow* box)
{
    for (;;) {
        XEvent event;
        XNextEvent(box->display, &event);
        if (handle_event(box, &event)) return;
    }
}

// The focus goes back where it was, if that still can take it.
void restore_focus(Display* display, Window focus, int revert)
{
    begin_error_trap(display);
    XSetInputFocus(display, focus, revert, CurrentTime);
    end_error_trap(display);
}

}  // namespace

void set_message_box_display(const char* display_name)
{
    box_display = display_name ? display_name : "";
}

void show_message_box(const char* caption, const char* text)
{
    // Without a screen to show it on, the text on standard error is all.
    if (box_display.empty()) return;
    Display* display = XOpenDisplay(box_display.c_str());
    if (!display) return;
    Window previous_focus = None;
    int previous_revert = RevertToPointerRoot;
    XGetInputFocus(display, &previous_focus, &previous_revert);

    MessageWindow box{};
    box.display = display;
    box.lines = split_lines(text);
    box.gc = DefaultGC(display, DefaultScreen(display));
    box.font = XQueryFont(display, XGContextFromGC(box.gc));
    measure(&box);
    create_window(&box, caption ? caption : "", focused_owner(display));
    XMapRaised(display, box.window);
    wait_for_dismissal(&box);

    restore_focus(display, previous_focus, previous_revert);
    if (!box.destroyed) XDestroyWindow(display, box.window);
    if (box.font) XFreeFontInfo(nullptr, box.font, 1);
    XCloseDisplay(display);
}
