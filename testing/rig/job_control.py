# SPDX-License-Identifier: MIT
"""The game as a job of a job-control shell: testing/job_control_shell.py
leads the pty's session and runs the game in a process group of its own in
the terminal's foreground, so the game can be stopped and resumed as a
player's shell would (a game that led its own session would be an orphaned
process group, whose SIGTSTP the kernel discards). This side sends the
shell its commands and reads the events it reports."""

import os
import sys

from .waiting import DEFAULT_TIMEOUT, RigError, wait_until

SHELL = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                     "job_control_shell.py")


class Job:
    """Commands go to the shell at once; its events are read as they are
    asked for. Events are kept in order, and each wait_for_* takes the next
    one of its kind after those already taken."""

    def __init__(self):
        self._control_read, self._control = os.pipe()
        self._events_fd, self._events_write = os.pipe()
        os.set_blocking(self._events_fd, False)
        self.events = []  # every event so far, as the shell wrote it ("stopped 20", ...)
        self._taken = 0  # events the waits have looked past
        self._done = 0  # events up to the last command's answer
        self._pending = b""

    def command(self, argv, ignored_signals=()):
        """The shell's command line around the game's `argv`; the shell's
        ends of the pipes are inherited only by the process that runs it."""
        ignored = ",".join(str(int(sig)) for sig in ignored_signals)
        return [sys.executable, SHELL, str(self._control_read), str(self._events_write),
                "--ignore", ignored, "--", *argv]

    def inherit_in_child(self):
        """For the pty's child between fork and exec."""
        os.set_inheritable(self._control_read, True)
        os.set_inheritable(self._events_write, True)

    def started(self):
        """Closes the shell's ends here, once the shell has them."""
        os.close(self._control_read)
        os.close(self._events_write)

    # -- commands -------------------------------------------------------------

    def _send(self, line, timeout=DEFAULT_TIMEOUT):
        """Back once the shell has carried the command out."""
        os.write(self._control, (line + "\n").encode())

        def answer():
            self._read_events()
            for at in range(self._done, len(self.events)):
                if self.events[at] == f"did {line}" or \
                        self.events[at].startswith(f"failed {line}:"):
                    self._done = at + 1
                    return self.events[at]
            return None
        reply = wait_until(f"the job-control shell to do {line!r}", answer, timeout,
                           lambda: f"events {self.events}")
        if reply.startswith("failed"):
            raise RigError(f"the job-control shell could not do {line!r}: {reply}")

    def signal(self, sig):
        """kill -SIG to the job's process group."""
        self._send(f"signal {int(sig)}")

    def foreground(self):
        """fg: the terminal to the job, then SIGCONT."""
        self._send("fg")

    def background(self):
        """bg: SIGCONT, the terminal left with the shell."""
        self._send("bg")

    def restore_terminal(self):
        """The terminal settings from before the game, as a shell puts its
        own back when a job stops."""
        self._send("restore")

    # -- events ---------------------------------------------------------------

    def _read_events(self):
        while True:
            try:
                chunk = os.read(self._events_fd, 4096)
            except BlockingIOError:
                return
            if not chunk:
                return
            self._pending += chunk
            *lines, self._pending = self._pending.split(b"\n")
            self.events += [line.decode() for line in lines]

    def _next(self, kind):
        """The words of the next event of `kind` not yet taken, or None."""
        self._read_events()
        for at in range(self._taken, len(self.events)):
            words = self.events[at].split()
            if words[0] == kind:
                self._taken = at + 1
                return words
        return None

    def _wait_for(self, kind, what, timeout):
        return wait_until(what, lambda: self._next(kind), timeout,
                          lambda: f"events {self.events}")

    def wait_started(self, timeout=DEFAULT_TIMEOUT):
        """The game's pid, once the shell has started it."""
        return int(self._wait_for("started", "the job-control shell to start the game",
                                  timeout)[1])

    def wait_stopped(self, timeout=DEFAULT_TIMEOUT):
        """The signal that stopped the game next."""
        return int(self._wait_for("stopped", "the game to stop", timeout)[1])

    def wait_continued(self, timeout=DEFAULT_TIMEOUT):
        self._wait_for("continued", "the game to continue", timeout)

    def end_status(self):
        """The game's exit status once it has ended (negative: killed by that
        signal), else None."""
        self._read_events()
        for event in self.events:
            kind, _, value = event.partition(" ")
            if kind == "exited":
                return int(value)
            if kind == "killed":
                return -int(value)
        return None

    def close(self):
        for fd in (self._control, self._events_fd):
            try:
                os.close(fd)
            except OSError:
                pass

    def __repr__(self):
        return f"Job(events={self.events})"
