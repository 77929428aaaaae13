# SPDX-License-Identifier: MIT
"""What the tests see and do on an X server, through python-xlib (Desktop,
which every rig.XServer is): windows by title, their geometry and
properties, the focus, keys through XTEST, a close request as a window
manager sends it. And players' desktops: a real window manager (openbox,
fluxbox, awesome) on a server, and a terminal-like window that holds the
focus when the game starts. Every wait is for something the server or the
window manager does."""

import contextlib
import os
import signal
import subprocess
import tempfile
import time

from Xlib import X, XK, Xatom, display as xdisplay, error as xerror, protocol
from Xlib.ext import xtest

from . import children
from .waiting import DEFAULT_TIMEOUT, RigError, wait_until

# What a request about a window that has just gone raises.
GONE = (xerror.BadWindow, xerror.BadDrawable, xerror.BadMatch)
# Each window manager and the root window property it sets last in its
# start-up, once it has taken over the screen and the windows already there.
READY_PROPERTY = {"openbox": "_NET_CLIENT_LIST", "fluxbox": "_NET_ACTIVE_WINDOW",
                  "awesome": "_NET_CURRENT_DESKTOP"}
WINDOW_MANAGERS = tuple(READY_PROPERTY)
# Seconds a window manager has to end on its SIGTERM before it is killed.
WINDOW_MANAGER_GRACE = 2
# Seconds before give_focus asks again for a focus it has not seen given.
FOCUS_ASKED_AGAIN = 1.0

# awesome is its configuration: without one of its own it runs the system's,
# with bars and a theme. This one is what the system's does for windows and
# nothing else: one floating tag, new windows focused and placed as the
# system's places them, a click focusing and raising, the focus passed on
# when a window goes.
AWESOME_CONFIG = """\
local awful = require("awful")
require("awful.autofocus")
awful.layout.layouts = { awful.layout.suit.floating }
awful.screen.connect_for_each_screen(function(s)
    awful.tag({ "1" }, s, awful.layout.suit.floating)
end)
awful.rules.rules = {
    { rule = {},
      properties = {
          focus = awful.client.focus.filter,
          raise = true,
          screen = awful.screen.preferred,
          placement = awful.placement.no_overlap + awful.placement.no_offscreen,
          buttons = awful.util.table.join(awful.button({}, 1, function(c)
              c:emit_signal("request::activate", "mouse_click", { raise = true })
          end)),
      } },
}
"""


class Desktop:
    """A python-xlib connection to one X server (.connection, its root
    window .root): what the tests look at and the keys they press there.
    Every rig.XServer is one, to the server it started."""

    def __init__(self, display_name):
        self.connection = xdisplay.Display(display_name)  # python-xlib's Display
        self.root = self.connection.screen().root

    def close(self):
        """Closes the connection (an XServer's stop() does)."""
        self.connection.close()

    def atom(self, name):
        """The atom for `name`, interned."""
        return self.connection.intern_atom(name)

    def window(self, window):
        """A python-xlib window for an id (or the window itself)."""
        return self.connection.create_resource_object("window", getattr(window, "id", window))

    def property(self, window, name, kind=X.AnyPropertyType):
        """The property's values (bytes for 8-bit ones), or None."""
        with contextlib.suppress(xerror.BadWindow):
            found = self.window(window).get_full_property(self.atom(name), kind)
            return found.value if found is not None else None
        return None

    def text_property(self, window, name):
        """An 8-bit property as text, or None."""
        value = self.property(window, name)
        return value.decode(errors="replace") if isinstance(value, bytes) else None

    def viewable(self, window):
        """True while `window` is mapped and all its ancestors are."""
        with contextlib.suppress(xerror.BadWindow, xerror.BadDrawable):
            return self.window(window).get_attributes().map_state == X.IsViewable
        return False

    def windows_named(self, title):
        """Ids of the windows titled `title` (WM_NAME), at any depth: a window
        manager puts each client inside a frame of its own."""
        found, pending = [], [self.root]
        while pending:
            window = pending.pop()
            with contextlib.suppress(xerror.BadWindow):
                for child in window.query_tree().children:
                    if self.text_property(child, "WM_NAME") == title:
                        found.append(child.id)
                    pending.append(child)
        return found

    def wait_for_client(self, title, timeout=DEFAULT_TIMEOUT, check=lambda: None):
        """The id of the viewable window titled `title`, once there is one.
        check() runs at every poll and may raise to give up at once."""
        return wait_until(
            f"a viewable window titled {title!r}",
            lambda: check() or next((w for w in self.windows_named(title)
                                     if self.viewable(w)), None), timeout)

    def geometry(self, window):
        """(x, y, width, height) on the screen, or None once it is gone."""
        with contextlib.suppress(xerror.BadWindow, xerror.BadDrawable):
            handle = self.window(window)
            size = handle.get_geometry()
            place = handle.translate_coords(self.root, 0, 0)
            return (-place.x, -place.y, size.width, size.height)
        return None

    def focused_window(self):
        """The id of the window holding the input focus, or None (no window,
        or PointerRoot)."""
        focus = self.connection.get_input_focus().focus
        focus = focus if isinstance(focus, int) else focus.id
        return focus if focus not in (X.NONE, X.PointerRoot) else None

    def wait_for_focus(self, window, timeout=DEFAULT_TIMEOUT, check=lambda: None):
        """Waits for the keyboard on `window`; check() as in wait_for_client."""
        wait_until(f"the input focus on window {window:#x}",
                   lambda: check() or self.focused_window() == window, timeout,
                   lambda: f"focus on {self.focused_window() or 0:#x}")

    def transient_for(self, window):
        """The id in WM_TRANSIENT_FOR (the window a dialog speaks for), or None."""
        value = self.property(window, "WM_TRANSIENT_FOR", Xatom.WINDOW)
        return value[0] if value else None

    def _keycode(self, name):
        """The key code for the keysym `name`, and whether Shift is held for
        it, as for "Q", the second symbol of its key."""
        keysym = XK.string_to_keysym(name)
        for code, index in self.connection.keysym_to_keycodes(keysym) if keysym else ():
            if index in (0, 1):
                return code, index == 1
        raise RigError(f"no key for {name!r} on this server")

    def press(self, name):
        """The key's press through XTEST, to whichever window has the focus."""
        code, shifted = self._keycode(name)
        if shifted:
            xtest.fake_input(self.connection, X.KeyPress, self._keycode("Shift_L")[0])
        xtest.fake_input(self.connection, X.KeyPress, code)
        self.connection.sync()

    def release(self, name):
        """The key's release through XTEST: press() and release() apart hold
        a key down between them, as a player does."""
        code, shifted = self._keycode(name)
        xtest.fake_input(self.connection, X.KeyRelease, code)
        if shifted:
            xtest.fake_input(self.connection, X.KeyRelease, self._keycode("Shift_L")[0])
        self.connection.sync()

    def key(self, name):
        """One press and release through XTEST to the focused window, by its
        keysym name ("Left", "q", "Q", "Escape", "Return", ...)."""
        self.press(name)
        self.release(name)

    def pointer_to(self, window, x, y):
        """The pointer to (x, y) inside `window`, through XTEST."""
        place = self.geometry(window)
        if place is None:
            raise RigError(f"pointer_to: window {getattr(window, 'id', window):#x} is gone")
        left, top, _, _ = place
        xtest.fake_input(self.connection, X.MotionNotify, x=left + x, y=top + y)
        self.connection.sync()

    def button_down(self, button=1):
        """The pointer button's press through XTEST, wherever the pointer is."""
        xtest.fake_input(self.connection, X.ButtonPress, button)
        self.connection.sync()

    def button_up(self, button=1):
        """The pointer button's release through XTEST."""
        xtest.fake_input(self.connection, X.ButtonRelease, button)
        self.connection.sync()

    def picture(self, window, area=None):
        """The pixels of `window` as the server holds them now, or of the
        (x, y, width, height) `area` of it: 4 bytes a pixel (blue, green,
        red, unused) on a 24-bit screen, rows from the top."""
        handle = self.window(window)
        if area is None:
            size = handle.get_geometry()
            area = (0, 0, size.width, size.height)
        return handle.get_image(*area, X.ZPixmap, 0xFFFFFFFF).data

    def top_level_windows(self):
        """(id, name, width, height) of each named window on the screen."""
        windows, tops = [], []
        with contextlib.suppress(*GONE):
            tops = self.root.query_tree().children
        for child in tops:
            name = self.text_property(child, "WM_NAME")
            with contextlib.suppress(*GONE):
                if name is not None:
                    size = child.get_geometry()
                    windows.append((child.id, name, size.width, size.height))
        return windows

    def full_screen_window(self, title, timeout=DEFAULT_TIMEOUT, check=lambda: False):
        """Waits for a window titled `title` and for it to cover the whole
        screen, gives it the input focus and returns its id. check() runs at
        every poll and may raise to give up at once."""
        window = wait_until(f"a window titled {title!r}",
                            lambda: (self.windows_named(title) or [None])[0] or check(),
                            timeout)
        screen = self.connection.screen()
        size = (screen.width_in_pixels, screen.height_in_pixels)
        # A GLUT window opens at its own size and a full-screen request
        # resizes it later; a picture judged before that is of the wrong
        # frame. Without a window manager the window stays a pixel off the
        # origin, so only its size is compared.
        wait_until(f"the window to be {size[0]}x{size[1]} (full screen)",
                   lambda: (self.geometry(window) or (0, 0, 0, 0))[2:] == size or check(),
                   timeout, lambda: f"geometry {self.geometry(window)}")
        self.give_focus(window)
        return window

    def send_close_request(self, window):
        """WM_DELETE_WINDOW in a WM_PROTOCOLS client message to `window`, as a
        window manager sends it when the player closes the window."""
        request = protocol.event.ClientMessage(
            window=self.window(window), client_type=self.atom("WM_PROTOCOLS"),
            data=(32, [self.atom("WM_DELETE_WINDOW"), X.CurrentTime, 0, 0, 0]))
        self.window(window).send_event(request, event_mask=X.NoEventMask)
        self.connection.sync()

    def move_pointer(self, x, y):
        """The pointer to (x, y) on the screen, through XTEST."""
        xtest.fake_input(self.connection, X.MotionNotify, x=x, y=y)
        self.connection.sync()

    def click(self, x, y):
        """Button 1 pressed and released at (x, y), through XTEST."""
        self.move_pointer(x, y)
        xtest.fake_input(self.connection, X.ButtonPress, 1)
        xtest.fake_input(self.connection, X.ButtonRelease, 1)
        self.connection.sync()

    def terminal(self, title="Terminal"):
        """A terminal-like window (class XTerm) shown on the screen; its id.
        Start the window manager after it, as a player's terminal is there
        before the game: openbox at times passes over a map request that
        comes early in its start-up while no window is there."""
        window = self.root.create_window(0, 0, 320, 200, 0, X.CopyFromParent,
                                         background_pixel=self.connection.screen().white_pixel,
                                         event_mask=X.KeyPressMask)
        window.set_wm_name(title)
        window.set_wm_class("xterm", "XTerm")
        window.set_wm_hints(flags=1, input=1)  # InputHint: it takes the keyboard
        window.map()
        self.connection.sync()
        wait_until(f"the terminal-like window {window.id:#x} to be viewable",
                   lambda: self.viewable(window.id))
        return window.id

    def parent(self, window):
        """The id of the window's parent (a frame, under a window manager)."""
        with contextlib.suppress(xerror.BadWindow):
            return self.window(window).query_tree().parent.id
        return None

    def wait_until_managed(self, window):
        """Waits for a window manager to take `window` into a frame."""
        wait_until(f"window {window:#x} in a window manager's frame",
                   lambda: self.parent(window) not in (None, self.root.id))

    def give_focus(self, window):
        """The keyboard to `window`, as a click on it gives it: asked of the
        window manager where one runs (a focus set past it is taken back),
        set directly on the bare server. The request is made again now and
        then, as a player clicks again: fluxbox, busy with a window it has
        just framed, now and then lets the first one go."""
        def ask():
            if self.property(self.root, "_NET_SUPPORTING_WM_CHECK", Xatom.WINDOW):
                request = protocol.event.ClientMessage(
                    window=self.window(window), client_type=self.atom("_NET_ACTIVE_WINDOW"),
                    data=(32, [2, X.CurrentTime, 0, 0, 0]))  # 2: as a pager asks
                self.root.send_event(request, event_mask=X.SubstructureRedirectMask
                                     | X.SubstructureNotifyMask)
            else:
                self.window(window).set_input_focus(X.RevertToParent, X.CurrentTime,
                                                    onerror=xerror.CatchError())
            self.connection.sync()
            return time.monotonic()

        asked = [ask()]

        def focused():
            if self.focused_window() == window:
                return True
            if time.monotonic() - asked[0] > FOCUS_ASKED_AGAIN:
                asked[0] = ask()
            return False
        wait_until(f"the input focus on window {window:#x}", focused,
                   last_seen=lambda: f"focus on {self.focused_window() or 0:#x}")


@contextlib.contextmanager
def window_manager(server, name):
    """Runs the window manager `name` (openbox, fluxbox, awesome) on `server`,
    with a home folder of its own so no setting of this machine's user counts, and
    waits until it has announced itself (_NET_SUPPORTING_WM_CHECK) and
    finished its start-up."""
    home = tempfile.TemporaryDirectory(prefix=f"kelvaron-{name}-")
    environment = dict(os.environ, DISPLAY=server.display, HOME=home.name)
    log = open(os.path.join(home.name, "log"), "w+b")
    command = [name]
    if name == "awesome":
        config = os.path.join(home.name, "rc.lua")
        with open(config, "w") as file:
            file.write(AWESOME_CONFIG)
        command += ["-c", config]
    process = subprocess.Popen(
        command, env=environment, stdin=subprocess.DEVNULL, stdout=log,
        stderr=subprocess.STDOUT, start_new_session=True,
        preexec_fn=lambda: children.die_with_parent(signal.SIGTERM))
    children.track(process.pid, signal.SIGTERM)
    try:
        def announced():
            if process.poll() is not None:
                log.seek(0)
                raise RigError(f"{name} ended with {process.returncode}: "
                               + log.read().decode(errors="replace"))
            check = server.property(server.root, "_NET_SUPPORTING_WM_CHECK", Xatom.WINDOW)
            return (check and server.property(check[0], "_NET_WM_NAME")
                    and server.property(server.root, READY_PROPERTY[name]) is not None)
        wait_until(f"{name} to announce itself and finish its start-up", announced)
        yield process
    finally:
        children.kill(process.pid)
        # fluxbox now and then lets a SIGTERM lie for half a minute on a busy
        # machine; nothing is left to see of the manager by now.
        try:
            process.wait(timeout=WINDOW_MANAGER_GRACE)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
        log.close()
        home.cleanup()
