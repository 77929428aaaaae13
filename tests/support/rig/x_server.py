# SPDX-License-Identifier: MIT
"""The X servers the tests run on, each started here and nowhere else: a
private Xvfb of a chosen size (XServer), and two monitors side by side
(TwoMonitors: Xephyr with Xinerama, shown in an Xvfb). Each server picks its
own display number and reports it on a pipe (-displayfd), so nothing waits
a guessed time or takes a number another test has; the wait for it has a
timeout, and the server dies with this process. Each server is also the
rig's python-xlib connection to it (a rig.desktop Desktop: its windows,
properties, focus and XTEST keys); an Xvfb's screen is read from the file
it keeps it in (-fbdir)."""

import contextlib
import os
import select
import signal
import subprocess
import tempfile
import time

from . import children
from .desktop import Desktop
from .pictures import read_xwd
from .waiting import DEFAULT_TIMEOUT, RigError, wait_until

SETTLE_PAUSE = 0.02  # seconds between two screenshots: the game draws a frame or more
# Processor time the drawing program must spend while the screen stays the
# same before a picture counts as settled. Two grabs that agree only show
# that nothing was drawn between them; on a loaded machine the game can sit
# unscheduled for longer than a pause, with a frame from before its window
# went full screen still showing. Several frames' work cannot pass unseen.
SETTLE_WORK = 0.03


class XServer(Desktop):
    """A private Xvfb, `width` x `height` at 24 bits, and the rig's connection
    to it; also a context manager that stops it. screen_file false keeps the
    screen in memory only, as a measurement may want: no screenshots then.
    .display, .width, .height, .log() (what the server printed)."""

    def __init__(self, width=640, height=480, timeout=DEFAULT_TIMEOUT, screen_file=True):
        self._dir = tempfile.TemporaryDirectory(prefix="kelvaron-x-")
        self.framebuffer = (os.path.join(self._dir.name, "Xvfb_screen0") if screen_file
                            else None)
        self._start(["Xvfb", "-screen", "0", f"{width}x{height}x24",
                     *(("-fbdir", self._dir.name) if screen_file else ())],
                    width, height, os.environ, timeout)

    def _start(self, command, width, height, environment, timeout):
        """Starts the server `command` (without its display options) and
        connects to it once it has said which display it took."""
        self.width, self.height = width, height
        self._connected = False
        self._log = tempfile.TemporaryFile()
        read_end, write_end = os.pipe()
        self._process = subprocess.Popen(
            [*command, "-displayfd", str(write_end), "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), env=environment, stdin=subprocess.DEVNULL,
            stdout=self._log, stderr=subprocess.STDOUT, start_new_session=True,
            preexec_fn=lambda: children.die_with_parent(signal.SIGTERM))
        children.track(self._process.pid, signal.SIGTERM)
        os.close(write_end)
        try:
            self.display = f":{self._read_display_number(read_end, command[0], timeout)}"
            Desktop.__init__(self, self.display)
            self._connected = True
        except BaseException:
            self.stop()
            raise
        finally:
            os.close(read_end)

    def __enter__(self):
        return self

    def __exit__(self, *_exception):
        self.stop()

    def _read_display_number(self, fd, program, timeout):
        text = b""
        deadline = time.monotonic() + timeout
        while not text.endswith(b"\n"):
            remaining = deadline - time.monotonic()
            if remaining <= 0 or self._process.poll() is not None:
                raise RigError(f"{program} did not report a display: " + self.log())
            ready, _, _ = select.select([fd], [], [], remaining)
            if ready:
                chunk = os.read(fd, 64)
                if not chunk:
                    raise RigError(f"{program} did not report a display: " + self.log())
                text += chunk
        return int(text)

    def log(self):
        self._log.seek(0)
        return self._log.read().decode(errors="replace")

    def stop(self):
        """Closes the connection and ends the server; once only."""
        if self._log.closed:
            return
        if self._connected:
            self._connected = False
            with contextlib.suppress(Exception):  # a server already gone, say
                self.close()
        children.kill(self._process.pid)
        try:
            self._process.wait(timeout=DEFAULT_TIMEOUT)
        except subprocess.TimeoutExpired:
            self._process.kill()  # leaves its lock file behind, but ends
            self._process.wait()
        self._log.close()
        if self._dir:
            self._dir.cleanup()

    def environment(self, base=None):
        """`base` (default os.environ) for a GL client of this server: its
        DISPLAY, and Mesa's software renderer."""
        environment = dict(os.environ if base is None else base)
        environment.update(DISPLAY=self.display, LIBGL_ALWAYS_SOFTWARE="1",
                           GALLIUM_DRIVER="llvmpipe")
        return environment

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


class TwoMonitors(XServer):
    """Two monitors side by side, each `width` x `height`: Xephyr with
    Xinerama, shown as a window on the XServer `outer`. It keeps no screen
    file; everything else as XServer."""

    def __init__(self, outer, width, height, timeout=DEFAULT_TIMEOUT):
        self._dir, self.framebuffer = None, None
        self._start(["Xephyr", "+xinerama", "-screen", f"{width}x{height}",
                     "-screen", f"{width}x{height}+{width}+0"],
                    2 * width, height, dict(os.environ, DISPLAY=outer.display), timeout)
