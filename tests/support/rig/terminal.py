# SPDX-License-Identifier: MIT
"""A program in a pseudo-terminal of its own: started by ptyprocess as the
leader of a new session whose controlling terminal is the pty, and read
through pexpect. Everything it writes there is kept, so a wait looks for
text anywhere in what came so far, not only in what no wait has seen."""

import os
import signal
import time

import pexpect
import pexpect.fdpexpect
import ptyprocess

from . import children
from .waiting import DEFAULT_TIMEOUT, RigError

CHUNK = 65536  # bytes read at a time: more than the game's report
# Wide enough that a shell's line editor never wraps or scrolls a command
# line it echoes: a wrapped echo would be redrawn with control sequences.
DIMENSIONS = (24, 1000)


# What a program writes to turn the terminal's bracketed paste on and off:
# control of the terminal, never text that a player reads.
PASTE_MODE_ON = b"\x1b[?2004h"
PASTE_MODE_OFF = b"\x1b[?2004l"


def as_text(terminal_bytes):
    # The terminal turns each "\n" into "\r\n" on the way out.
    for switch in (PASTE_MODE_ON, PASTE_MODE_OFF):
        terminal_bytes = terminal_bytes.replace(switch, b"")
    return terminal_bytes.decode(errors="replace").replace("\r\n", "\n")


class Terminal:
    """`argv` in a new pty, in `cwd` with `environment`; child_setup() runs
    in the child before the exec, with only 0, 1, 2 and pass_fds open."""

    def __init__(self, argv, cwd, environment, child_setup, pass_fds=()):
        def setup():
            children.die_with_parent()
            child_setup()
        try:
            self._process = ptyprocess.PtyProcess.spawn(
                list(argv), cwd=cwd, env=environment, preexec_fn=setup,
                pass_fds=tuple(pass_fds), dimensions=DIMENSIONS)
        except (OSError, ptyprocess.PtyProcessError) as error:
            raise RigError(f"cannot start {argv[0]}: {error}") from error
        # Closing would otherwise sleep first, for a kernel of long ago.
        self._process.delayafterclose = 0
        self.pid = self._process.pid
        self.fd = self._process.fd
        children.track(self.pid, signal.SIGKILL)
        self._reader = pexpect.fdpexpect.fdspawn(self.fd, timeout=None)
        self._output = bytearray()
        self._ended = False  # every end of the pty's other side is closed
        self._status = None

    # -- output ---------------------------------------------------------------

    def read(self, timeout=0.0):
        """Adds to the output what comes within `timeout` seconds (one
        chunk); false once the terminal has ended. A poll that finds nothing
        first lets the kernel pass on what the program wrote, so after a
        read with no timeout the output holds everything written before."""
        if not self._ended:
            try:
                self._output += self._reader.read_nonblocking(CHUNK, timeout)
            except pexpect.TIMEOUT:
                pass
            except pexpect.EOF:
                self._ended = True
        return not self._ended

    def drain(self):
        """Reads all the terminal holds now."""
        length = -1
        while self.read() and length != len(self._output):
            length = len(self._output)

    def read_to_end(self, timeout=DEFAULT_TIMEOUT):
        """Reads until the other side is closed, or for `timeout` seconds."""
        deadline = time.monotonic() + timeout
        while self.read(max(0.0, deadline - time.monotonic())):
            if time.monotonic() >= deadline:
                return

    @property
    def raw_output(self):
        self.drain()
        return bytes(self._output)

    @property
    def output(self):
        return as_text(self.raw_output)

    @property
    def ended(self):
        return self._ended

    def wait_for(self, found, what, timeout=DEFAULT_TIMEOUT, check=lambda: False):
        """Reads until found(output as text) gives a true value, and returns
        it; check() may raise to give up early."""
        deadline = time.monotonic() + timeout
        while True:
            self.drain()
            value = found(as_text(bytes(self._output)))
            if value:
                return value
            remaining = deadline - time.monotonic()
            if self._ended or remaining <= 0 or check():
                why = ("the terminal closed" if self._ended
                       else f"timed out after {timeout:g} s")
                raise RigError(f"{why} waiting for {what}; got {self.output!r}")
            self.read(min(remaining, 0.1))

    def write(self, text):
        os.write(self.fd, text.encode() if isinstance(text, str) else text)

    # -- the process ----------------------------------------------------------

    def status(self):
        """The exit status (negative: killed by that signal), or None while
        it runs."""
        if self._status is None and not self._process.isalive():
            killed_by = self._process.signalstatus
            self._status = -killed_by if killed_by is not None else self._process.exitstatus
            children.forget(self.pid)
        return self._status

    def close(self):
        """Kills the program if it still runs, and closes the terminal."""
        if self.status() is None:
            children.kill(self.pid)
            self._process.wait()
            self.status()
        self.drain()
        self._process.close()
