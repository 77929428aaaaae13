# SPDX-License-Identifier: MIT
"""The X server: a private Xvfb of a chosen size on a display it picks
itself, with the X client tools run against it (xdotool, xwininfo) and the
screen read from the file Xvfb keeps it in (-fbdir)."""

import ctypes
import ctypes.util
import os
import re
import select
import signal
import subprocess
import tempfile
import time

from . import children
from .pictures import read_xwd
from .waiting import DEFAULT_TIMEOUT, RigError, wait_until

# Messages that xdotool prints without a window manager and that mean
# nothing for an XTEST key to the focused window.
XDOTOOL_NOISE = ("_NET_ACTIVE_WINDOW", "XGetInputFocus returned the focused window of 1")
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

    # -- X client tools ---------------------------------------------------------

    def run_tool(self, *argv, check=True):
        """Runs one X client tool (xdotool, xwininfo, ...) on this display and
        returns its standard output; with check false, None if it failed."""
        done = subprocess.run(argv, env=dict(os.environ, DISPLAY=self.display),
                              stdin=subprocess.DEVNULL, capture_output=True, text=True,
                              timeout=DEFAULT_TIMEOUT)
        errors = "\n".join(line for line in done.stderr.splitlines()
                           if not any(noise in line for noise in XDOTOOL_NOISE))
        if check and (done.returncode != 0 or errors):
            raise RigError(f"{' '.join(argv)} failed (status {done.returncode}): "
                           f"{errors or done.stdout}")
        return done.stdout if done.returncode == 0 else None

    def windows_named(self, name):
        """Ids of the windows titled exactly `name` (a plain string)."""
        pattern = "^" + re.sub(r"([][.^$*+?(){}|\\])", r"\\\1", name) + "$"
        found = self.run_tool("xdotool", "search", "--name", pattern, check=False)
        return [int(word) for word in found.split()] if found else []

    def top_level_windows(self):
        """(id, name, width, height) of each named window on the screen."""
        tree = self.run_tool("xwininfo", "-root", "-children")
        return [(int(m[1], 16), m[2], int(m[3]), int(m[4]))
                for m in re.finditer(r'^\s+(0x[0-9a-f]+) "(.*)": \(.*?\)\s+(\d+)x(\d+)',
                                     tree, re.MULTILINE)]

    def window_geometry(self, window):
        """(x, y, width, height) of a window, or None once it is gone."""
        info = self.run_tool("xwininfo", "-id", str(window), check=False)
        if not info:
            return None
        values = {}
        for line in info.splitlines():
            key, _, value = line.strip().partition(":")
            values[key] = value.strip()
        return (int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"]),
                int(values["Width"]), int(values["Height"]))

    def focused_window(self):
        """The id of the window with the input focus, or None."""
        focus = self.run_tool("xdotool", "getwindowfocus", check=False)
        return int(focus) if focus and focus.strip().isdigit() else None

    def focus(self, window):
        """Gives `window` the input focus (there is no window manager to)."""
        self.run_tool("xdotool", "windowfocus", "--sync", str(window))
        focused = self.focused_window()
        if focused != window:
            raise RigError(f"expected input focus on window {window}, got {focused}")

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
        xdotool name ("Left", "q", "Escape", "Return", ...)."""
        self.run_tool("xdotool", "key", name)

    def send_close_request(self, window):
        """WM_DELETE_WINDOW in a WM_PROTOCOLS client message to `window`, as a
        window manager sends it when the player closes the window."""
        x11 = _xlib()
        display = x11.XOpenDisplay(self.display.encode())
        if not display:
            raise RigError(f"cannot open display {self.display}")
        try:
            event = _XEvent()
            event.xclient.type = _CLIENT_MESSAGE
            event.xclient.window = window
            event.xclient.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", False)
            event.xclient.format = 32
            event.xclient.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", False)
            if not x11.XSendEvent(display, window, False, 0, ctypes.byref(event)):
                raise RigError(f"XSendEvent to window {window} failed")
            x11.XSync(display, False)
        finally:
            x11.XCloseDisplay(display)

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


# The client message of a close request, through libX11 (ctypes).

class _XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class _XEvent(ctypes.Union):
    _fields_ = [("xclient", _XClientMessageEvent), ("pad", ctypes.c_long * 24)]


_CLIENT_MESSAGE = 33  # X.h


def _xlib():
    x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int,
                               ctypes.c_long, ctypes.POINTER(_XEvent)]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    return x11
