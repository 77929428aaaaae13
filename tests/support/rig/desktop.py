# SPDX-License-Identifier: MIT
"""Players' desktops: a real window manager (openbox, fluxbox, awesome) on a private
X server, a terminal-like window that holds the focus when the game starts,
two monitors side by side (Xephyr with Xinerama, shown in an Xvfb), and
what the window manager does, read and driven through python-xlib: client
windows by title, their properties, the focus, keys through XTEST. Every
wait is for something the server or the window manager does."""

import contextlib
import os
import signal
import subprocess
import tempfile

from Xlib import X, XK, Xatom, display as xdisplay, error as xerror, protocol
from Xlib.ext import xtest

from . import children
from .waiting import DEFAULT_TIMEOUT, RigError, wait_until

# Each window manager and the root window property it sets last in its
# start-up, once it has taken over the screen and the windows already there.
READY_PROPERTY = {"openbox": "_NET_CLIENT_LIST", "fluxbox": "_NET_ACTIVE_WINDOW",
                  "awesome": "_NET_CURRENT_DESKTOP"}
WINDOW_MANAGERS = tuple(READY_PROPERTY)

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
    """A python-xlib connection to one X server: what the tests look at and
    the keys they press there."""

    def __init__(self, display_name):
        self.display = xdisplay.Display(display_name)
        self.root = self.display.screen().root

    def close(self):
        self.display.close()

    def atom(self, name):
        return self.display.intern_atom(name)

    def window(self, window):
        """A python-xlib window for an id (or the window itself)."""
        return self.display.create_resource_object("window", getattr(window, "id", window))

    def property(self, window, name, kind=X.AnyPropertyType):
        """The property's values (bytes for 8-bit ones), or None."""
        with contextlib.suppress(xerror.BadWindow):
            found = self.window(window).get_full_property(self.atom(name), kind)
            return found.value if found is not None else None
        return None

    def text_property(self, window, name):
        value = self.property(window, name)
        return value.decode(errors="replace") if isinstance(value, bytes) else None

    def viewable(self, window):
        with contextlib.suppress(xerror.BadWindow, xerror.BadDrawable):
            return self.window(window).get_attributes().map_state == X.IsViewable
        return False

    def client_windows(self, title):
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
            lambda: check() or next((w for w in self.client_windows(title)
                                     if self.viewable(w)), None), timeout)

    def geometry(self, window):
        """(x, y, width, height) on the screen, or None once it is gone."""
        with contextlib.suppress(xerror.BadWindow, xerror.BadDrawable):
            handle = self.window(window)
            size = handle.get_geometry()
            place = handle.translate_coords(self.root, 0, 0)
            return (-place.x, -place.y, size.width, size.height)
        return None

    def focus(self):
        """The id of the window holding the input focus (0 for none, 1 for
        PointerRoot)."""
        focus = self.display.get_input_focus().focus
        return focus if isinstance(focus, int) else focus.id

    def wait_for_focus(self, window, timeout=DEFAULT_TIMEOUT, check=lambda: None):
        """Waits for the keyboard on `window`; check() as in wait_for_client."""
        wait_until(f"the input focus on window {window:#x}",
                   lambda: check() or self.focus() == window, timeout,
                   lambda: f"focus on {self.focus():#x}")

    def transient_for(self, window):
        value = self.property(window, "WM_TRANSIENT_FOR", Xatom.WINDOW)
        return value[0] if value else None

    def _keycode(self, name):
        """The key code for the keysym `name`, and whether Shift is held for
        it, as for "Q", the second symbol of its key."""
        keysym = XK.string_to_keysym(name)
        for code, index in self.display.keysym_to_keycodes(keysym) if keysym else ():
            if index in (0, 1):
                return code, index == 1
        raise RigError(f"no key for {name!r} on this server")

    def press(self, name):
        """The key's press through XTEST, to whichever window has the focus."""
        code, shifted = self._keycode(name)
        if shifted:
            xtest.fake_input(self.display, X.KeyPress, self._keycode("Shift_L")[0])
        xtest.fake_input(self.display, X.KeyPress, code)
        self.display.sync()

    def release(self, name):
        code, shifted = self._keycode(name)
        xtest.fake_input(self.display, X.KeyRelease, code)
        if shifted:
            xtest.fake_input(self.display, X.KeyRelease, self._keycode("Shift_L")[0])
        self.display.sync()

    def key(self, name):
        self.press(name)
        self.release(name)

    def move_pointer(self, x, y):
        """The pointer to (x, y) on the screen, through XTEST."""
        xtest.fake_input(self.display, X.MotionNotify, x=x, y=y)
        self.display.sync()

    def click(self, x, y):
        """Button 1 pressed and released at (x, y), through XTEST."""
        self.move_pointer(x, y)
        xtest.fake_input(self.display, X.ButtonPress, 1)
        xtest.fake_input(self.display, X.ButtonRelease, 1)
        self.display.sync()

    def terminal(self, title="Terminal"):
        """A terminal-like window (class XTerm) shown on the screen; its id.
        Start the window manager after it, as a player's terminal is there
        before the game: openbox at times passes over a map request that
        comes early in its start-up while no window is there."""
        window = self.root.create_window(0, 0, 320, 200, 0, X.CopyFromParent,
                                         background_pixel=self.display.screen().white_pixel,
                                         event_mask=X.KeyPressMask)
        window.set_wm_name(title)
        window.set_wm_class("xterm", "XTerm")
        window.set_wm_hints(flags=1, input=1)  # InputHint: it takes the keyboard
        window.map()
        self.display.sync()
        wait_until(f"the terminal-like window {window.id:#x} to be viewable",
                   lambda: self.viewable(window.id))
        return window.id

    def parent(self, window):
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
        set directly on the bare server."""
        if self.property(self.root, "_NET_SUPPORTING_WM_CHECK", Xatom.WINDOW):
            request = protocol.event.ClientMessage(
                window=self.window(window), client_type=self.atom("_NET_ACTIVE_WINDOW"),
                data=(32, [2, X.CurrentTime, 0, 0, 0]))  # 2: as a pager asks
            self.root.send_event(request, event_mask=X.SubstructureRedirectMask
                                 | X.SubstructureNotifyMask)
        else:
            self.window(window).set_input_focus(X.RevertToParent, X.CurrentTime)
        self.display.sync()
        self.wait_for_focus(window)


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
    desktop = Desktop(server.display)
    try:
        def announced():
            if process.poll() is not None:
                log.seek(0)
                raise RigError(f"{name} ended with {process.returncode}: "
                               + log.read().decode(errors="replace"))
            check = desktop.property(desktop.root, "_NET_SUPPORTING_WM_CHECK", Xatom.WINDOW)
            return (check and desktop.property(check[0], "_NET_WM_NAME")
                    and desktop.property(desktop.root, READY_PROPERTY[name]) is not None)
        wait_until(f"{name} to announce itself and finish its start-up", announced)
        yield process
    finally:
        desktop.close()
        children.kill(process.pid)
        with contextlib.suppress(subprocess.TimeoutExpired):
            process.wait(timeout=DEFAULT_TIMEOUT)
        log.close()
        home.cleanup()


class TwoMonitors:
    """Two monitors side by side, each `width` x `height`: Xephyr with
    Xinerama, shown as a window on the Xvfb `outer`. .display and
    .environment() as XServer has them; a context manager that stops it."""

    def __init__(self, outer, width, height):
        self.width, self.height = 2 * width, height
        read_end, write_end = os.pipe()
        self._log = tempfile.TemporaryFile()
        self._process = subprocess.Popen(
            ["Xephyr", "-displayfd", str(write_end), "+xinerama",
             "-screen", f"{width}x{height}", "-screen", f"{width}x{height}+{width}+0",
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), env=dict(os.environ, DISPLAY=outer.display),
            stdin=subprocess.DEVNULL, stdout=self._log, stderr=subprocess.STDOUT,
            start_new_session=True,
            preexec_fn=lambda: children.die_with_parent(signal.SIGTERM))
        children.track(self._process.pid, signal.SIGTERM)
        os.close(write_end)
        try:
            with os.fdopen(read_end, "rb") as pipe:
                number = pipe.readline().strip()
            if not number:
                raise RigError("Xephyr did not report a display: " + self.log())
        except BaseException:
            self.stop()
            raise
        self.display = f":{int(number)}"

    def __enter__(self):
        return self

    def __exit__(self, *_exception):
        self.stop()

    def log(self):
        self._log.seek(0)
        return self._log.read().decode(errors="replace")

    def environment(self, base=None):
        environment = dict(os.environ if base is None else base)
        environment.update(DISPLAY=self.display, LIBGL_ALWAYS_SOFTWARE="1",
                           GALLIUM_DRIVER="llvmpipe")
        return environment

    def stop(self):
        if self._process.poll() is None:
            children.kill(self._process.pid)
            self._process.wait()
        children.forget(self._process.pid)
        self._log.close()
