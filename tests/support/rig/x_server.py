# SPDX-License-Identifier: MIT
"""The X server: a private Xvfb of a chosen size on a display it picks
itself, asked about its windows and sent keys (XTEST) through python-xlib,
and the screen read from the file Xvfb keeps it in (-fbdir)."""

import contextlib
import os
import select
import signal
import subprocess
import tempfile
import time

from Xlib import X, error as xerror, protocol

from . import children
from .desktop import Desktop
from .pictures import read_xwd
from .waiting import DEFAULT_TIMEOUT, RigError, wait_until

# What a request about a window that has just gone raises.
GONE = (xerror.BadWindow, xerror.BadDrawable, xerror.BadMatch)
SETTLE_PAUSE = 0.02  # seconds between two screenshots: the game draws a frame or more
# Processor time the drawing program must spend while the screen stays the
# same before a picture counts as settled. Two grabs that agree only show
# that nothing was drawn between them; on a loaded machine the game can sit
# unscheduled for longer than a pause, with a frame from before its window
# went full screen still showing. Several frames' work cannot pass unseen.
SETTLE_WORK = 0.03


class XServer:
    """A private Xvfb; also a context manager that stops it. screen_file
    false keeps the screen in memory only, as a measurement may want: no
    screenshots then."""

    def __init__(self, width=640, height=480, timeout=DEFAULT_TIMEOUT, screen_file=True):
        self.width, self.height = width, height
        self._desktop = None  # the harness's own connection, once it asks something
        self._dir = tempfile.TemporaryDirectory(prefix="kelvaron-x-")
        read_end, write_end = os.pipe()
        self._log = open(os.path.join(self._dir.name, "xvfb.log"), "w+b")
        self._process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0",
             f"{width}x{height}x24", "-nolisten", "tcp", "-noreset",
             *(("-fbdir", self._dir.name) if screen_file else ())],
            pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=self._log,
            stderr=subprocess.STDOUT, start_new_session=True,
            preexec_fn=lambda: children.die_with_parent(signal.SIGTERM))
        children.track(self._process.pid, signal.SIGTERM)
        os.close(write_end)
        try:
            number = self._read_display_number(read_end, timeout)
        except BaseException:
            os.close(read_end)
            self.stop()
            raise
        os.close(read_end)
        self.display = f":{number}"
        self.framebuffer = (os.path.join(self._dir.name, "Xvfb_screen0") if screen_file
                            else None)

    def __enter__(self):
        return self

    def __exit__(self, *_exception):
        self.stop()

    def _read_display_number(self, fd, timeout):
        text = b""
        deadline = time.monotonic() + timeout
        while not text.endswith(b"\n"):
            remaining = deadline - time.monotonic()
            if remaining <= 0 or self._process.poll() is not None:
                raise RigError("Xvfb did not report a display: " + self.log())
            ready, _, _ = select.select([fd], [], [], remaining)
            if ready:
                chunk = os.read(fd, 64)
                if not chunk:
                    raise RigError("Xvfb did not report a display: " + self.log())
                text += chunk
        return int(text)

    def log(self):
        self._log.seek(0)
        return self._log.read().decode(errors="replace")

    def stop(self):
        if self._log.closed:
            return
        if self._desktop is not None:
            with contextlib.suppress(Exception):  # a server already gone, say
                self._desktop.close()
            self._desktop = None
        children.kill(self._process.pid)
        try:
            self._process.wait(timeout=DEFAULT_TIMEOUT)
        except subprocess.TimeoutExpired:
            self._process.kill()  # leaves its lock file behind, but ends
            self._process.wait()
        self._log.close()
        self._dir.cleanup()

    def environment(self, base=None):
        """`base` (default os.environ) for a GL client of this server: its
        DISPLAY, and Mesa's software renderer."""
        environment = dict(os.environ if base is None else base)
        environment.update(DISPLAY=self.display, LIBGL_ALWAYS_SOFTWARE="1",
                           GALLIUM_DRIVER="llvmpipe")
        return environment

    # -- the X client's side ------------------------------------------------------

    def desktop(self):
        """The harness's own python-xlib connection to this server (a
        rig.desktop Desktop), opened once."""
        if self._desktop is None:
            self._desktop = Desktop(self.display)
        return self._desktop

    def windows_named(self, name):
        """Ids of the windows titled exactly `name`, at any depth (a window
        manager puts each client inside a frame of its own)."""
        return self.desktop().client_windows(name)

    def top_level_windows(self):
        """(id, name, width, height) of each named window on the screen."""
        desktop, windows, tops = self.desktop(), [], []
        with contextlib.suppress(*GONE):
            tops = desktop.root.query_tree().children
        for child in tops:
            name = desktop.text_property(child, "WM_NAME")
            with contextlib.suppress(*GONE):
                if name is not None:
                    size = child.get_geometry()
                    windows.append((child.id, name, size.width, size.height))
        return windows

    def window_geometry(self, window):
        """(x, y, width, height) of a window on the screen, or None once it
        is gone."""
        return self.desktop().geometry(window)

    def focused_window(self):
        """The id of the window with the input focus, or None."""
        focus = self.desktop().focus()
        return focus if focus not in (X.NONE, X.PointerRoot) else None

    def focus(self, window):
        """Gives `window` the input focus (there is no window manager to)."""
        desktop = self.desktop()
        desktop.window(window).set_input_focus(X.RevertToParent, X.CurrentTime,
                                               onerror=xerror.CatchError())
        desktop.display.sync()
        desktop.wait_for_focus(window)

    def full_screen_window(self, title, timeout=DEFAULT_TIMEOUT, check=lambda: False):
        """Waits for a window titled `title` and for it to cover the whole
        screen, gives it the input focus and returns its id. check() runs at
        every poll and may raise to give up at once."""
        window = wait_until(f"a window titled {title!r}",
                            lambda: (self.windows_named(title) or [None])[0] or check(),
                            timeout)
        screen = (self.width, self.height)
        # A GLUT window opens at its own size and a full-screen request
        # resizes it later; a picture judged before that is of the wrong
        # frame. Without a window manager the window stays a pixel off the
        # origin, so only its size is compared.
        wait_until(f"the window to be {screen[0]}x{screen[1]} (full screen)",
                   lambda: ((self.window_geometry(window) or (0, 0, 0, 0))[2:] == screen
                            or check()),
                   timeout, lambda: f"geometry {self.window_geometry(window)}")
        self.focus(window)
        return window

    def key(self, name):
        """One press and release through XTEST to the focused window, by its
        keysym name ("Left", "q", "Q", "Escape", "Return", ...)."""
        self.desktop().key(name)

    def send_close_request(self, window):
        """WM_DELETE_WINDOW in a WM_PROTOCOLS client message to `window`, as a
        window manager sends it when the player closes the window."""
        desktop = self.desktop()
        request = protocol.event.ClientMessage(
            window=desktop.window(window), client_type=desktop.atom("WM_PROTOCOLS"),
            data=(32, [desktop.atom("WM_DELETE_WINDOW"), X.CurrentTime, 0, 0, 0]))
        desktop.window(window).send_event(request, event_mask=X.NoEventMask)
        desktop.display.sync()

    # -- the screen -------------------------------------------------------------

    def grab(self):
        """The whole screen as it is now, an Image."""
        if not self.framebuffer:
            raise RigError("this X server keeps no screen file (screen_file=False)")
        with open(self.framebuffer, "rb") as screen:
            return read_xwd(screen.read())

    def screenshot(self, timeout=DEFAULT_TIMEOUT, work=None):
        """The whole screen once it has stayed the same between two grabs: a
        program that redraws without pause is then not caught mid-frame.
        work(), when given, is the processor time in seconds the drawing
        program has used; the screen must then stay the same while it spends
        SETTLE_WORK more, so a frame it has not yet replaced is not taken."""
        spent = work or (lambda: 0.0)
        reference = [self.grab(), spent()]

        def settled():
            time.sleep(SETTLE_PAUSE)
            current, now = self.grab(), spent()
            if current != reference[0]:
                reference[:] = [current, now]
                return None
            return current if work is None or now - reference[1] >= SETTLE_WORK else None
        return wait_until("the screen to stay the same while the game draws", settled, timeout)
