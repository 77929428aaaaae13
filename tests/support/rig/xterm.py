# SPDX-License-Identifier: MIT
"""The game as a player starts it from a real terminal emulator: xterm on
the X server, running `bash -i`, which starts the game as a job of its own
(`kelvaron &`, then `fg`) once the test says so. When the game has ended,
the shell takes everything its terminal holds for it, and whatever keeps
coming until the terminal has been quiet for QUIET_TENTHS tenths of a
second, into a file: what a player's shell would have read as typed.

Keys reach xterm, and through it the game's console, only through the X
server (XTEST, to whichever window has the focus), as a player's do."""

import contextlib
import os
import shlex
import signal
import subprocess
import tempfile

from . import children
from .game import Game, game_environment
from .waiting import DEFAULT_TIMEOUT, RigError, wait_until

XTERM_TITLE = "kelvaron-xterm"  # the terminal window's WM_NAME
QUIET_TENTHS = 5  # how long the shell's input must stay quiet before it is taken as all

# The shell's start file: its prompt, and before the first one (when job
# control is on, as it is not while the file is read) the game once the
# test writes a line to the fifo `go`, the game's pid and status as files,
# then what is left in the terminal for the shell. Files appear whole
# (written, then moved).
_START_FILE = """\
PS1='(shell $?) '
play() {
    PROMPT_COMMAND=
    read -r _ < "$RUN/go"
    "${GAME[@]}" &
    echo $! > "$RUN/pid.new" && mv "$RUN/pid.new" "$RUN/pid"
    fg > /dev/null
    echo $? > "$RUN/status.new"
    stty -icanon -echo min 0 time %(quiet)d
    timeout 30 cat > "$RUN/input.new"
    stty sane
    mv "$RUN/input.new" "$RUN/input"
    mv "$RUN/status.new" "$RUN/status"
}
PROMPT_COMMAND=play
"""


class GameInXterm(Game):
    """The game that the shell in xterm started: its memory, its window
    and its keys as a Game has them (read_var, state, step, key, ...); its
    terminal is xterm's, out of the rig's reach."""

    def __init__(self, binary, pid, x_server, status_path):
        # Nothing of Game.__init__: the game is already running.
        self.binary = os.path.abspath(binary)
        self.pid = pid
        self.x_server = x_server
        self.job = None
        self._symbols = self._memory = self._base = self._maze = self._window = None
        self._status = None
        self._key_sent = None
        self._status_path = status_path

    def exited(self):
        if self._status is None and os.path.exists(self._status_path):
            with open(self._status_path) as written:
                status = int(written.read())
            self._status = -(status - 128) if status > 128 else status
        return self._status is not None

    def wait_exit(self, timeout=DEFAULT_TIMEOUT):
        wait_until("the game in xterm to exit and its shell to read what was left",
                   self.exited, timeout)
        return self._status

    def stop(self):
        if self._memory:
            self._memory.close()


class Xterm:
    """xterm running bash -i on `x_server`, its window titled XTERM_TITLE.
    Start a window manager after it (see rig.desktop.Desktop.terminal)."""

    def __init__(self, x_server, binary, args=(), cwd=None):
        self.x_server = x_server
        self.binary = binary = os.path.abspath(binary)
        self._run = tempfile.TemporaryDirectory(prefix="kelvaron-xterm-")
        self._path = lambda name: os.path.join(self._run.name, name)
        os.mkfifo(self._path("go"))
        with open(self._path("start"), "w") as start:
            start.write(f"RUN={shlex.quote(self._run.name)}\n"
                        f"GAME=({shlex.join([binary, *args])})\n"
                        + _START_FILE % {"quiet": QUIET_TENTHS})
        environment = game_environment(x_server)
        environment.update(TERM="xterm", LC_ALL="C.UTF-8", HISTFILE="", INPUTRC="/dev/null")
        self._process = subprocess.Popen(
            ["xterm", "-title", XTERM_TITLE, "-geometry", "80x24+0+0", "-e",
             "bash", "--noprofile", "--rcfile", self._path("start"), "-i"],
            cwd=cwd or os.getcwd(), env=environment, stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True,
            preexec_fn=lambda: children.die_with_parent(signal.SIGKILL))
        children.track(self._process.pid, signal.SIGKILL)
        self.game = None

    def start_game(self, timeout=DEFAULT_TIMEOUT):
        """Lets the shell start the game; a GameInXterm once it runs."""
        with open(self._path("go"), "w") as go:
            go.write("go\n")
        pid = int(wait_until("the shell in xterm to start the game",
                             lambda: self._read("pid") or self._raise_if_ended(), timeout))
        children.track(pid, signal.SIGKILL)
        self.game = GameInXterm(self.binary, pid, self.x_server, self._path("status"))
        return self.game

    def shell_input(self, timeout=DEFAULT_TIMEOUT):
        """The bytes the shell found in its input once the game had ended."""
        self.game.wait_exit(timeout)
        with open(self._path("input"), "rb") as left:
            return left.read()

    def _read(self, name):
        with contextlib.suppress(FileNotFoundError):
            with open(self._path(name)) as found:
                return found.read().strip()
        return None

    def _raise_if_ended(self):
        if self._process.poll() is not None:
            raise RigError(f"xterm ended with status {self._process.returncode}")
        return False

    def close(self):
        if self.game:
            if self.game.exited():
                children.forget(self.game.pid)
            else:
                children.kill(self.game.pid)
            self.game.stop()
        children.kill(self._process.pid)
        self._process.wait()
        self._run.cleanup()


@contextlib.contextmanager
def start_xterm(x_server, binary, args=(), cwd=None):
    """An Xterm in a `with` block; leaving it kills xterm, the shell and the
    game."""
    terminal = Xterm(x_server, binary, args, cwd)
    try:
        yield terminal
    finally:
        terminal.close()
