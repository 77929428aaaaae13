# SPDX-License-Identifier: MIT
"""The game under test: started in a new pseudo-terminal that is its
controlling terminal, its output gathered as it comes, keys sent to its
window and to its console, its variables read from its memory.

    with rig.start_game(binary, cwd=assets_dir, env=rig.fixed_clock(when)) as game:
        game.wait_for_output(rig.LOADED + "\\n")
        game.window()                # waits for "Kelvaron 2" to fill the screen
        game.step("Right")           # one arrow, back once the ball is at rest
        image = game.screenshot()    # Image: .pixel(x, y), .save_png(path)
        game.key("q")                # any keysym name
        output = game.wait_for_report()
        game.send_console_key()      # once the game waits for it
        assert game.wait_exit() == 0

READS. The game runs on while it is read, one variable at a time, so a read
during an idle call can mix values from before and after it (moving already
0, the cell not yet advanced). Stopping the game does not help: a stop can
land between two stores as well. So wait for a whole expected State
(wait_for_state) instead of acting on one field; a State that matches in
full is the state at rest, since nothing changes at rest.

STEPS. The game drops an arrow that arrives during a step, so step() sends
an arrow only with the ball at rest (it raises RigError otherwise) and then
waits until state() is exactly the step's end: the next cell, no offset,
`moving` 0 and move_count one higher. A count beyond that is reported at
once; anything else shows as a timeout naming the expected and last state.
A refused arrow (a wall, or the grid's edge, as read from the game's own
maze) changes nothing that can be seen, so there is no sign of it having
been handled: step() sends it and returns False at once. The next accepted
step() proves it was handled first and changed nothing, since X delivers a
client's key events in order and the game handles them in that order:
compare state() before the refused arrow with state() after that step."""

import calendar
import collections
import contextlib
import fcntl
import glob
import os
import resource
import shlex
import signal
import struct
import subprocess
import termios
import time

from . import children
from .shell import SHELL_ARGV, SHELL_ENVIRONMENT, Shell
from .report import report_complete
from .terminal import PASTE_MODE_OFF, Terminal
from .seeds import CELL_WALL, DIRECTIONS, MAZE_SIZE
from .waiting import DEFAULT_TIMEOUT, RigError, wait_until
from .x_server import XServer

TITLE = "Kelvaron 2"  # the game window's
# The options the game hands to glutInit, as freeglut's glutInit knows them.
GLUT_OPTIONS = ("-display", "-geometry", "-direct", "-indirect", "-iconic", "-gldebug", "-sync")
# A run without a display ends at GLUT's start; generation takes milliseconds.
RUN_LIMIT = 60
BOX_TITLE = "Error"  # the loader's message box's
FAKETIME_GLOB = "/usr/lib/*/faketime/libfaketime.so.1"  # Debian's multiarch path
TIOCGPTN = 0x80045430  # the number of a pty master's other side (Linux)
WRITE_SYSCALL = {"x86_64": 1, "aarch64": 64}  # as /proc/PID/syscall numbers it
READ_SYSCALL = {"x86_64": 0, "aarch64": 63}

# Drawing threads of Mesa's software renderer in the game. Left alone it
# starts one per processor and the game, which redraws without pause, keeps
# them all busy; with one, a test of the real game takes about one processor
# (what tests/CMakeLists.txt declares to ctest for it), the pictures are the
# same, and the game still has a renderer's thread for the key wait's
# signals to miss.
RENDER_THREADS = "1"

# A standard stream the game is to start with closed, as after `kelvaron >&-`.
CLOSED = "closed"
_STREAM_NAMES = ("stdin", "stdout", "stderr")
# Python ignores these itself; a child it starts would inherit that.
_PYTHON_IGNORES = (signal.SIGPIPE, signal.SIGXFSZ)

# What the game's variables of play read at one moment (see READS above).
State = collections.namedtuple(
    "State", "player_x player_z step_x step_z moving move_count")


# ----------------------------------------------------------------------------
# The clock.

def clock_seconds(when):
    """Seconds since the epoch of a UTC "YYYY-MM-DD HH:MM:SS"."""
    return calendar.timegm(time.strptime(when, "%Y-%m-%d %H:%M:%S"))


def fixed_clock(when):
    """Environment that starts the game's clock at `when` (UTC).

    The library is preloaded directly, not through the faketime command, so
    the game is the pty's child itself and its pid is the one the rig reads.
    """
    libraries = glob.glob(FAKETIME_GLOB)
    if not libraries:
        raise RigError(f"libfaketime is not installed ({FAKETIME_GLOB})")
    asan = os.environ.get("ASAN_OPTIONS", "")
    return {
        "LD_PRELOAD": libraries[0],
        "FAKETIME": "@" + when,
        "TZ": "UTC",
        # A sanitizer build would refuse a library loaded before its runtime.
        "ASAN_OPTIONS": (asan + ":" if asan else "") + "verify_asan_link_order=0",
    }


# ----------------------------------------------------------------------------
# The game's memory.

class Symbols:
    """Addresses and sizes of the binary's data symbols, from nm."""

    def __init__(self, binary):
        listing = subprocess.run(["nm", "-S", "--defined-only", binary],
                                 capture_output=True, text=True, check=True).stdout
        self.table = {}
        for line in listing.splitlines():
            parts = line.split()
            if len(parts) == 4:
                address, size, _kind, name = parts
                self.table[name] = (int(address, 16), int(size, 16))
        with open(binary, "rb") as elf:
            header = elf.read(18)
        self.position_independent = struct.unpack("<H", header[16:18])[0] == 3  # ET_DYN

    def lookup(self, name):
        if name not in self.table:
            raise RigError(f"the game has no variable named {name!r}")
        return self.table[name]


def _load_base(pid, binary):
    real = os.path.realpath(binary)
    with open(f"/proc/{pid}/maps") as maps:
        for line in maps:
            parts = line.split()
            if len(parts) >= 6 and parts[5] == real and int(parts[2], 16) == 0:
                return int(parts[0].split("-")[0], 16)
    raise RigError(f"{real} is not mapped in process {pid}")


# ----------------------------------------------------------------------------
# The game.

# What the game's terminal says it is, whatever the caller's environment
# holds (a CI run may have none): the type a player's terminal emulator
# gives, which takes control sequences such as bracketed paste's.
TERMINAL_TYPE = "xterm-256color"


def game_environment(x_server=None, env=None, display_by_option=False):
    """os.environ for the game: the DISPLAY and renderer of `x_server` (none
    without one, or with display_by_option), the renderer's threads held to
    RENDER_THREADS, the terminal said to be TERMINAL_TYPE, then `env` on top
    (a value of None removes that variable)."""
    environment = dict(os.environ)
    environment.pop("DISPLAY", None)
    environment["LP_NUM_THREADS"] = RENDER_THREADS
    environment["TERM"] = TERMINAL_TYPE
    if x_server:
        environment = x_server.environment(environment)
        if display_by_option:
            environment.pop("DISPLAY")
    for name, value in (env or {}).items():
        if value is None:
            environment.pop(name, None)
        else:
            environment[name] = value
    return environment


def _put_stream(fd, where):
    """In the child: descriptor `fd` (0, 1 or 2) as `where` says; CLOSED is
    left to the end, so nothing opened here takes its place."""
    if where is None or where == CLOSED:
        return
    if isinstance(where, int):
        os.dup2(where, fd)
        return
    flags = os.O_RDONLY if fd == 0 else os.O_WRONLY | os.O_CREAT | os.O_TRUNC
    opened = os.open(where, flags, 0o644)
    os.dup2(opened, fd)
    os.close(opened)


def _set_signals(ignored_signals):
    """In the child: every signal Python changed back to its default action,
    then the chosen ones ignored, as a caller's nohup or trap would."""
    for sig in _PYTHON_IGNORES:
        signal.signal(sig, signal.SIG_DFL)
    for sig in ignored_signals:
        signal.signal(sig, signal.SIG_IGN)


def _set_up_game(streams, ignored_signals, core_dumps):
    """In the game's child before the exec: its streams, its signals, its
    core file limit."""
    for fd, name in enumerate(_STREAM_NAMES):
        _put_stream(fd, streams[name])
    _set_signals(ignored_signals)
    if not core_dumps:
        resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
    for fd, name in enumerate(_STREAM_NAMES):
        if streams[name] == CLOSED:
            os.close(fd)


def _set_up_shell(passed, ignored_signals, core_dumps):
    """In the shell's child before the exec: what the shell hands on to the
    game, since a shell's children start with what it started with ignored."""
    for fd in passed:
        os.set_inheritable(fd, True)
    _set_signals(ignored_signals)
    if not core_dumps:
        resource.setrlimit(resource.RLIMIT_CORE, (0, 0))


def _redirections(streams):
    """The game's streams as a shell command line's redirections."""
    words = []
    for fd, name in enumerate(_STREAM_NAMES):
        where = streams[name]
        if where == CLOSED:
            words.append(f"{fd}>&-")
        elif isinstance(where, int):
            words.append(f"{fd}>&{where}" if fd else f"0<&{where}")
        elif where is not None:
            words.append(f"{fd}{'<' if fd == 0 else '>'}{shlex.quote(where)}")
    return " ".join(words)


def _signal_set(mask):
    return {n for n in range(1, signal.NSIG) if mask >> (n - 1) & 1}


class Game:
    """The game started by start_game() (which see), and what the tests ask
    of it. pid is the game's; x_server its XServer (None without a
    display); terminal the pty's Terminal (.fd, .pid: the game's or the
    shell's, .write(text), .status()); job the player's Shell with
    job_control, else None."""

    def __init__(self, binary, cwd=None, env=None, args=(), x_server=None, wrapper=(),
                 stderr=None, stdin=None, stdout=None, ignored_signals=(), core_dumps=True,
                 display_by_option=False, job_control=False):
        self.binary = os.path.abspath(binary)
        self.x_server = x_server
        self.job = None  # the player's shell, with job control
        self._symbols = None
        self._memory = None
        self._base = None
        self._maze = None
        self._window = None
        self._status = None
        self._key_sent = None  # (the console key, the output's length before it)
        environment = game_environment(x_server, env, display_by_option)
        if x_server and display_by_option:
            args = ("-display", x_server.display, *args)
        argv = [*wrapper, self.binary, *args]
        streams = dict(zip(_STREAM_NAMES, (stdin, stdout, stderr)))
        passed = [where for where in streams.values() if isinstance(where, int)]
        if job_control:
            # The shell puts the streams in place for the game, as a player's
            # redirections would, and hands on what it starts with ignored.
            self.terminal = Terminal(
                SHELL_ARGV, cwd or os.getcwd(), {**environment, **SHELL_ENVIRONMENT},
                lambda: _set_up_shell(passed, ignored_signals, core_dumps), passed)
            try:
                self.job = Shell(self.terminal)
                self.pid = self.job.start_job(argv, _redirections(streams),
                                              environment.get("TERM"))
            except BaseException:
                self.terminal.close()
                raise
        else:
            self.terminal = Terminal(
                argv, cwd or os.getcwd(), environment,
                lambda: _set_up_game(streams, ignored_signals, core_dumps), passed)
            self.pid = self.terminal.pid
        self._terminal = self.terminal.fd

    # -- the terminal ---------------------------------------------------------

    @property
    def raw_output(self):
        """Everything the game printed on its terminal so far, as bytes."""
        return self.terminal.raw_output

    @property
    def output(self):
        """The same as text, "\\r\\n" read as "\\n"."""
        return self.terminal.output

    def wait_for_output(self, text, timeout=DEFAULT_TIMEOUT):
        """Waits until `text` is anywhere in output, and returns output."""
        return self.terminal.wait_for(lambda output: output if text in output else None,
                                      f"output {text!r}", timeout)

    def wait_for_report(self, timeout=DEFAULT_TIMEOUT):
        """Waits until the whole report is on the terminal; returns the
        output so far."""
        return self.terminal.wait_for(report_complete, "the whole report", timeout)

    @contextlib.contextmanager
    def output_held(self):
        """Inside the block the game's terminal takes no output, as after
        Ctrl-S, so the game's next write to it blocks until the block ends
        (writing_to_terminal() then tells it is there); what it wrote before
        stays readable."""
        other_side = self._open_other_side()
        try:
            termios.tcflow(other_side, termios.TCOOFF)
            try:
                yield self
            finally:
                termios.tcflow(other_side, termios.TCOON)
        finally:
            os.close(other_side)

    def _open_other_side(self):
        """A descriptor of the game's side of its terminal, for the caller to close."""
        number = struct.unpack("I", fcntl.ioctl(self._terminal, TIOCGPTN, b"\0" * 4))[0]
        return os.open(f"/dev/pts/{number}", os.O_RDWR | os.O_NOCTTY)

    def writing_to_terminal(self):
        """True while the game is inside a write to its standard output or
        standard error (held there by output_held())."""
        machine = os.uname().machine
        if machine not in WRITE_SYSCALL:
            raise RigError(f"the rig knows no write system call number for {machine}")
        try:
            with open(f"/proc/{self.pid}/syscall") as syscall:
                fields = syscall.read().split()
        except OSError:
            return self._raise_if_exited()
        return (len(fields) > 1 and fields[0] == str(WRITE_SYSCALL[machine])
                and int(fields[1], 16) in (1, 2))

    def in_its_read(self):
        """True while the game's main thread is blocked in a read: in the
        key wait, ready for a key (while it throws away a held key's
        repeats it waits in poll instead, and takes nothing as the key)."""
        machine = os.uname().machine
        if machine not in READ_SYSCALL:
            raise RigError(f"the rig knows no read system call number for {machine}")
        try:
            with open(f"/proc/{self.pid}/syscall") as syscall:
                return syscall.read().split()[0] == str(READ_SYSCALL[machine])
        except (OSError, IndexError):
            return self._raise_if_exited()

    def terminal_settings(self):
        """The game's terminal settings now, as termios.tcgetattr gives them."""
        return termios.tcgetattr(self._terminal)

    def set_terminal_settings(self, settings):
        """Puts `settings` (as terminal_settings() gives them) on the game's
        terminal at once, as a shell puts its own back when a job stops."""
        termios.tcsetattr(self._terminal, termios.TCSANOW, settings)

    def waiting_for_console_key(self):
        """True once the game's terminal has left canonical mode, which it
        does only for the key wait after the report. Echo must be off by
        then: a key typed into the wait would show otherwise."""
        local_modes = self.terminal_settings()[3]
        if local_modes & termios.ICANON:
            return False
        if local_modes & termios.ECHO:
            raise RigError("expected echo off once the game's terminal left canonical "
                           "mode for the key wait, got echo on")
        return True

    def send_console_key(self, char="x", timeout=DEFAULT_TIMEOUT):
        """Types `char` on the game's terminal once it waits for a key; then
        wait_exit() finds that nothing came on the terminal after it."""
        # A key typed before the key wait would be echoed and held for a line;
        # one typed while the wait still throws away a key held from play
        # (the q that ended it, still down as the window closed) would be
        # thrown away with the repeats, as a player's too-early key is.
        wait_until("the game to wait for a console key (its terminal out of canonical mode, "
                   "the game in its read)",
                   lambda: (self.waiting_for_console_key() and self.in_its_read())
                   or self._raise_if_exited(), timeout)
        self._key_sent = (char, len(self.raw_output))
        self.terminal.write(char)

    def type_on_console(self, text):
        """Types `text` on the game's terminal now, whatever the game is
        doing, as a player whose keys went to the console would."""
        self.terminal.write(text)

    def console_input_pending(self):
        """How many typed bytes wait in the terminal, unread (in canonical
        mode only whole lines count)."""
        other_side = self._open_other_side()
        try:
            count = fcntl.ioctl(other_side, termios.FIONREAD, b"\0\0\0\0")
        finally:
            os.close(other_side)
        return struct.unpack("i", count)[0]

    # -- the process ----------------------------------------------------------

    def descriptor(self, fd):
        """What the game's descriptor `fd` is now ("/dev/null",
        "socket:[1234]", "/dev/pts/3", ...), or None if it is closed."""
        try:
            return os.readlink(f"/proc/{self.pid}/fd/{fd}")
        except FileNotFoundError:
            self._raise_if_exited()
            return None

    def ignored_signals(self):
        """The signals the game ignores now, as /proc/PID/status tells."""
        with open(f"/proc/{self.pid}/status") as status:
            for line in status:
                if line.startswith("SigIgn:"):
                    return _signal_set(int(line.split()[1], 16))
        raise RigError(f"no SigIgn line for process {self.pid}")

    def exited(self):
        """True once the game has ended, without waiting."""
        if self._status is None:
            if self.job:
                # The shell tells the status of its job, at its next prompt.
                if self.job.job_state() in (None, "Z"):
                    self._status = self.job.wait_job_end()
            else:
                self._status = self.terminal.status()
        return self._status is not None

    def _raise_if_exited(self):
        if self.exited():
            raise RigError(f"the game ended with status {self._status}; "
                           f"output: {self.output!r}")
        return False

    def wait_exit(self, timeout=DEFAULT_TIMEOUT):
        """The exit status (negative: killed by that signal), once the game
        has ended and its terminal is read to the end."""
        wait_until("the game to exit", self.exited, timeout,
                   lambda: f"output {self.output!r}")
        if not self.job:
            self.terminal.read_to_end(timeout)  # so `output` holds all of it
        if self._key_sent:
            char, before = self._key_sent
            after = self.raw_output[before:]
            prompt = after.rfind(b"(shell ") if self.job else -1
            after = after[:prompt] if prompt >= 0 else after  # the shell's, after the game
            # The wait's way out turns bracketed paste off again: that alone.
            after = after.replace(PASTE_MODE_OFF, b"", 1)
            if after:
                raise RigError(f"expected nothing on the terminal after the console key "
                               f"{char!r}, got {after!r}")
        return self._status

    @contextlib.contextmanager
    def paused(self):
        """Inside the block the game is stopped (SIGSTOP), so keys sent there
        all reach it in one event pass after the block: an arrow right after
        an accepted one then lands during that step. Not for a game under
        job_control: the shell takes the terminal back whenever it stops."""
        os.kill(self.pid, signal.SIGSTOP)
        try:
            yield self
        finally:
            os.kill(self.pid, signal.SIGCONT)

    def stop(self):
        """Ends the game and closes its terminal (leaving start_game's block does)."""
        if self.job and not self.exited():
            children.kill(self.pid)
        if self._memory:
            self._memory.close()
        self.terminal.close()

    # -- memory ---------------------------------------------------------------

    def read_bytes(self, name):
        """The whole of the game's global `name` (by its symbol), as bytes.
        The load base comes from /proc/PID/maps, so reads work under
        valgrind as well."""
        if self._symbols is None:
            self._symbols = Symbols(self.binary)
        address, size = self._symbols.lookup(name)
        if self._memory is None:
            self._raise_if_exited()
            self._base = (_load_base(self.pid, self.binary)
                          if self._symbols.position_independent else 0)
            self._memory = open(f"/proc/{self.pid}/mem", "rb", buffering=0)
        try:
            data = os.pread(self._memory.fileno(), size, self._base + address)
        except OSError as error:
            self._raise_if_exited()
            raise RigError(f"cannot read {name} from the game: {error}") from error
        if len(data) != size:
            self._raise_if_exited()
            raise RigError(f"read {len(data)} of the {size} bytes of {name}")
        return data

    def read_var(self, name):
        """A global of the game: 4 bytes read as a signed integer, 1 byte as
        0 or 1."""
        data = self.read_bytes(name)
        if len(data) == 1:
            return data[0]
        return int.from_bytes(data, "little", signed=True)

    def read_maze(self):
        """`maze` as MAZE_SIZE rows (index Z) of MAZE_SIZE characters."""
        data = self.read_bytes("maze")
        return [data[row * MAZE_SIZE:(row + 1) * MAZE_SIZE].decode("latin-1")
                for row in range(MAZE_SIZE)]

    def state(self):
        """The State now; see READS above for what one read can mix."""
        return State(*(self.read_var(name) for name in State._fields))

    def where(self):
        """The ball's cell (player_x, player_z)."""
        return (self.read_var("player_x"), self.read_var("player_z"))

    def goal(self):
        """The goal's cell (goal_x, goal_z)."""
        return (self.read_var("goal_x"), self.read_var("goal_z"))

    def seed(self):
        """The seed the maze was generated from (maze_seed), unsigned."""
        return int.from_bytes(self.read_bytes("maze_seed"), "little")

    # -- the window -----------------------------------------------------------

    def _server(self):
        if not self.x_server:
            raise RigError("this game runs without an X server")
        return self.x_server

    def window_geometry(self, window=None):
        """(x, y, width, height) of the game's window, or None once it is gone."""
        return self._server().geometry(window or self._window)

    def window_exists(self):
        """True while a window titled TITLE is on the screen."""
        return bool(self._server().windows_named(TITLE))

    def top_level_windows(self):
        """[(id, name, width, height)] of the screen's named windows."""
        return self._server().top_level_windows()

    def _raise_if_other_window(self):
        others = [w for w in self.top_level_windows() if w[1] != TITLE]
        if others:
            raise RigError(f"expected only the window {TITLE!r}, but the game also "
                           f"shows {others} (a message box?); output: {self.output!r}")
        return False

    def window(self, timeout=DEFAULT_TIMEOUT):
        """The id of the game's window once it is titled TITLE and covers
        the whole screen, with the input focus given to it; later calls
        return the same id at once. Fails at once if another window (a
        message box) shows up or the game ends."""
        if not self._window:
            self._window = self._server().full_screen_window(
                TITLE, timeout, lambda: self._raise_if_exited() or self._raise_if_other_window())
        return self._window

    def use_window(self, window):
        """Under a window manager the window is found by what the manager
        did (rig.desktop): from then on window(), key() and step() take
        `window` as the game's."""
        self._window = window

    def key(self, name):
        """One press and release through XTEST to the game's window, by
        keysym name ("Left", "q", "Escape", ...)."""
        self.window()
        self._server().key(name)

    def step(self, direction, timeout=DEFAULT_TIMEOUT):
        """One arrow ("Left", "Right", "Up", "Down") with the ball at rest,
        back once the step has ended: True, or False at once for an arrow
        into a wall or off the grid (see STEPS above)."""
        if direction not in DIRECTIONS:
            raise RigError(f"no such direction {direction!r}; one of {list(DIRECTIONS)}")
        self.window()
        if self._maze is None:
            self._maze = self.read_maze()  # fixed once the window exists
        before = self.state()
        if before.moving:
            raise RigError(f"a step is still under way before {direction}: {before}")
        dx, dz = DIRECTIONS[direction]
        x, z = before.player_x + dx, before.player_z + dz
        allowed = (0 <= x < MAZE_SIZE and 0 <= z < MAZE_SIZE
                   and self._maze[z][x] != CELL_WALL)
        self.key(direction)
        if not allowed:
            return False
        expected = State(x, z, 0, 0, 0, before.move_count + 1)

        def step_done():
            now = self.state()
            if now.move_count > expected.move_count:
                raise RigError(f"{direction} from {before}: expected one step "
                               f"counted, got {now}")
            return now == expected
        self.wait_for_state(expected, f"the {direction} step from "
                            f"({before.player_x}, {before.player_z})", timeout, step_done)
        return True

    def wait_for_state(self, expected, what="", timeout=DEFAULT_TIMEOUT, probe=None):
        """Waits until state() reads exactly `expected` (a State)."""
        probe = probe or (lambda: self.state() == expected)
        wait_until(f"{what or 'the game'} to reach {expected}",
                   lambda: probe() or self._raise_if_exited(),
                   timeout, lambda: str(self.state()))

    # -- pictures -------------------------------------------------------------

    def screenshot(self, settled=True, timeout=DEFAULT_TIMEOUT):
        """The whole screen. The game redraws without pause; settled waits
        until the screen stays the same while the game draws several frames,
        so none is caught mid-frame or before the window went full screen."""
        server = self._server()
        return server.screenshot(timeout, self.processor_time) if settled else server.grab()

    def processor_time(self):
        """Seconds of processor time the game's main thread has used, user
        and system: the thread that runs the main loop, so its time grows
        only as the game goes round it (the renderer's own threads would
        count one frame many times over)."""
        try:
            with open(f"/proc/{self.pid}/task/{self.pid}/stat") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
        except OSError:  # gone: say how it ended, if it has
            self._raise_if_exited()
            raise
        # After the name: state is field 3 of stat(5), utime 14 and stime 15.
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


@contextlib.contextmanager
def start_game(binary, cwd=None, env=None, args=(), display=True, screen=(640, 480),
               wrapper=(), x_server=None, stderr=None, stdin=None, stdout=None,
               ignored_signals=(), core_dumps=True, display_by_option=False,
               job_control=False):
    """A Game in a `with` block. Starts a private XServer of size `screen`
    (unless display=False, which runs the game with DISPLAY unset, or
    `x_server` gives one to use, which is then left running) and the game
    inside a new pseudo-terminal that is its controlling terminal, in `cwd`
    (where it reads "1.bmp" and "2.bmp"), with os.environ plus `env` (a
    value of None removes that variable). Leaving the block kills the game
    and its own X server, whatever happened; so do exit and
    SIGTERM/SIGINT/SIGHUP, and both die with this process even if it is
    SIGKILLed.

    wrapper         a command put before the game's ("valgrind", ...), looked
                    up on PATH; it must end by exec'ing the game in the same
                    process (as valgrind, setpriv and `sh -c 'exec "$@"'`
                    do), since pid is what the rig reads memory from.
                    `binary` may be a launcher that execs the game for
                    everything but memory reads.
    stdin, stdout, stderr  the caller's side of the start, as a shell would
                    leave it: each None (the terminal), CLOSED (closed, as
                    after `>&-`), a path (opened for reading for stdin, else
                    created for writing: "/dev/full", a file to read later)
                    or a descriptor of this process (a pipe's end).
    ignored_signals signals the game starts with ignored (nohup, `trap ""
                    SIG`); every other one starts at its default action,
                    SIGPIPE and SIGXFSZ too (Python ignores those itself).
    core_dumps      False: no core file, for a test that ends the game by a
                    signal that would dump one.
    display_by_option  the game is told its server by `-display NAME` before
                    `args` instead of $DISPLAY, which is unset (`env` can
                    set one, e.g. another server's).
    job_control     the game runs as a job of a player's shell: a real
                    `bash --norc --noprofile -i` leads the pty's session and
                    starts the game with `GAME ARGS REDIRECTIONS &`, then
                    `fg`, so it is in a process group of its own in the
                    terminal's foreground and can be stopped and resumed as
                    from a shell: see game.job (a Shell). pid is still the
                    game's; its status is the one the shell's prompt shows.
    """
    own_server = None
    if x_server is None and display:
        x_server = own_server = XServer(*screen)
    elif x_server is not None and not display:
        raise RigError("display=False runs the game without an X server; "
                       "none can be given")
    try:
        game = Game(binary, cwd, env, args, x_server, wrapper, stderr, stdin, stdout,
                    ignored_signals, core_dumps, display_by_option, job_control)
        try:
            yield game
        finally:
            game.stop()
    finally:
        if own_server:
            own_server.stop()


def run_without_display(binary, args=(), cwd=None, env=None, stdout=subprocess.PIPE,
                        timeout=RUN_LIMIT):
    """The game run to its end where no X server can be reached: DISPLAY
    unset, standard input empty, and standard output (unless `stdout` is
    given, e.g. an open "/dev/full") and standard error read apart, as text.
    For the command line's answers and what the game does before GLUT opens
    its display, which then fails. `env` adds to os.environ. Returns the
    subprocess.CompletedProcess."""
    environment = {name: value for name, value in os.environ.items() if name != "DISPLAY"}
    environment.update(env or {})
    return subprocess.run([binary, *args], cwd=cwd, env=environment, stdin=subprocess.DEVNULL,
                          stdout=stdout, stderr=subprocess.PIPE, text=True, timeout=timeout)


@contextlib.contextmanager
def start_shell(cwd=None, env=None, x_server=None):
    """A player's Shell (bash -i in a new pty) in a `with` block, in `cwd`,
    with the game's environment (see game_environment); leaving the block
    kills the shell, and its job if it started one."""
    terminal = Terminal(SHELL_ARGV, cwd or os.getcwd(),
                        {**game_environment(x_server, env), **SHELL_ENVIRONMENT},
                        lambda: _set_signals(()))
    try:
        shell = Shell(terminal)
        try:
            yield shell
        finally:
            if shell.job_pid and shell.job_state() not in (None, "Z"):
                children.kill(shell.job_pid)
    finally:
        terminal.close()
