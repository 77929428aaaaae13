"""Drives the real game for the GUI tests: a private X server, the game in a
pseudo-terminal, keys to its window and to its console, its variables read
from its memory, and pictures of the screen. Python standard library only;
the outside tools are Xvfb, xdotool, xwininfo (x11-utils), nm (binutils)
and libfaketime.

    import rig

    with rig.start_game(binary, cwd=assets_dir, env=rig.fixed_clock(when)) as game:
        game.wait_for_output("Loading complete.\\n")
        game.window()                # waits for "Kelvaron 2" to fill the screen
        game.step("Right")           # one arrow, back once the ball is at rest
        image = game.screenshot()    # Image: .pixel(x, y), .save_png(path)
        game.key("q")                # any xdotool key name
        game.wait_for_output("Denoted to Birth day")
        game.send_console_key()      # once the game waits for it
        assert game.wait_exit() == 0

run_tests(__doc__)
    The main of a test script: puts --game, --assets, --seed-tool and
    --artifacts in rig.options and runs the unittest cases named after them.

start_game(binary, cwd=None, env=None, args=(), display=True, screen=(640, 480),
           wrapper=())
    Context manager giving a Game. Starts a private Xvfb (unless
    display=False, which runs the game with DISPLAY unset) and the game
    inside a new pseudo-terminal that is its controlling terminal, in `cwd`
    (where it reads "1.bmp" and "2.bmp"), with os.environ plus `env` (a value
    of None removes that variable). Leaving the block kills the game and the
    X server, whatever happened; so do exit and SIGTERM/SIGINT/SIGHUP, and
    both children die with this process even if it is SIGKILLed.
    `wrapper` is a command put before the game's ("valgrind", ...), looked
    up on PATH; it must end by exec'ing the game in the same process (as
    valgrind, setpriv and `sh -c 'exec "$@"'` do), since pid is what the
    rig reads memory from. The game's load base comes from /proc/PID/maps,
    so reads work under valgrind as well.

fixed_clock(when) -> env entries that start the game's clock at `when`
    (UTC, "YYYY-MM-DD HH:MM:SS") through libfaketime; the clock then runs on
    at the real rate. clock_seconds(when) is the seed that the game draws.
maze_for_seed(tool, seed) -> {"maze", "start", "goal", "shortest"} from the
    seed tool (tests/gui/maze_for_seed), as generated in-process.
shortest_route(maze, start, goal) -> arrow names of one shortest route,
    found here by its own breadth-first search, or None.
Image(width, height, rgb): rows from the top, 3 bytes a pixel; .pixel(x, y),
    .crop(x, y, w, h), .colours() (Counter of pixel bytes), .save_png(path).
solid_image(w, h, colour), write_bmp(path, image): textures of known colours
    for a test's own working directory (24-bit, uncompressed).
wait_until(what, probe, timeout, last_seen): polls probe() until it gives a
    true value and returns it, or raises RigError naming `what`.

Game:
  pid, x_server.display
  output / raw_output       everything the game printed on its terminal so
                            far (output: text, "\\r\\n" read as "\\n")
  wait_for_output(text, timeout=) -> output; waits until `text` is in it
  window(timeout=) -> id    waits for the window titled "Kelvaron 2" and for
                            it to cover the whole screen, gives it the input
                            focus; later calls return the same id at once.
                            Fails at once if another window (a message box)
                            shows up or the game ends.
  window_geometry() -> (x, y, width, height), or None once it is gone
  window_exists() -> bool
  top_level_windows() -> [(id, name, width, height)] of the named windows
  key(name)                 one press and release through XTEST to the
                            focused game window ("Left", "q", "Escape", ...)
  step(direction) -> bool   one arrow key ("Left", "Right", "Up", "Down"),
                            see STEPS below
  paused()                  context manager: the game is stopped (SIGSTOP)
                            inside, so keys sent there all reach it in one
                            event pass after the block: an arrow right after
                            an accepted one then lands during that step
  read_var(name) -> int     a global of the game by its symbol name: 4 bytes
                            read as a signed integer, 1 byte as 0 or 1
  read_bytes(name) -> bytes the whole variable
  read_maze() -> [str]      `maze` as 42 rows (index Z) of 42 characters
  state() -> State          (player_x, player_z, step_x, step_z, moving,
                            move_count), see READS below
  wait_for_state(expected)  waits until state() reads exactly `expected`
  screenshot(settled=True) -> Image of the whole screen
  send_console_key(char="x") waits until the game has put its terminal into
                            raw mode (the key wait after the report), then
                            types `char` there
  waiting_for_console_key() -> bool: that raw mode is on now
  wait_exit(timeout=) -> exit status (negative: killed by that signal)
  exited() -> bool          without waiting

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
compare state() before the refused arrow with state() after that step.

Everything that waits polls (the game's memory, the window's geometry, the
terminal) and gives up after its timeout with a RigError that says what it
waited for and what it saw last; no result is ever judged by elapsed time.
"""

import argparse
import atexit
import calendar
import collections
import contextlib
import ctypes
import glob
import os
import pty
import re
import select
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import threading
import time
import unittest
import zlib

TITLE = "Kelvaron 2"
MAZE_SIZE = 42
CELL_WALL = "x"
DIRECTIONS = {"Left": (-1, 0), "Right": (1, 0), "Up": (0, -1), "Down": (0, 1)}
DEFAULT_TIMEOUT = 30.0  # seconds; generous for a loaded two-core machine
POLL = 0.005
FAKETIME_GLOB = "/usr/lib/*/faketime/libfaketime.so.1"  # Debian's multiarch path

# Messages that xdotool prints without a window manager and that mean
# nothing for an XTEST key to the focused window.
XDOTOOL_NOISE = ("_NET_ACTIVE_WINDOW", "XGetInputFocus returned the focused window of 1")

State = collections.namedtuple(
    "State", "player_x player_z step_x step_z moving move_count")


class RigError(AssertionError):
    """The game did not do what the rig waited for; the message says both."""


# ----------------------------------------------------------------------------
# Children that must not outlive the test: killed on exit, on the usual
# ending signals, and by the kernel when this process dies (PR_SET_PDEATHSIG).

_live_children = {}  # pid: the signal that ends it (Xvfb cleans up on SIGTERM)
_libc = ctypes.CDLL(None, use_errno=True)
_PR_SET_PDEATHSIG = 1


def _die_with_parent(ending=signal.SIGKILL):
    _libc.prctl(_PR_SET_PDEATHSIG, ending, 0, 0, 0)


def _kill_child(pid):
    ending = _live_children.pop(pid, signal.SIGKILL)
    with contextlib.suppress(ProcessLookupError):
        os.kill(pid, ending)
        os.kill(pid, signal.SIGCONT)  # a paused game must still get it


def _kill_all_children():
    for pid in list(_live_children):
        _kill_child(pid)


def _exit_on_signal(signum, _frame):
    raise SystemExit(128 + signum)  # unwinds the context managers


atexit.register(_kill_all_children)
for _sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
    signal.signal(_sig, _exit_on_signal)


def wait_until(what, probe, timeout=DEFAULT_TIMEOUT, last_seen=lambda: ""):
    """Polls probe() until it gives a true value, which is returned."""
    deadline = time.monotonic() + timeout
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > deadline:
            seen = last_seen()
            raise RigError(f"timed out after {timeout:g} s waiting for {what}"
                           + (f"; last seen: {seen}" if seen else ""))
        time.sleep(POLL)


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
# The X server.

class XServer:
    """A private Xvfb on a display it picks itself; the screen is also a
    file (-fbdir), which is where screenshots come from."""

    def __init__(self, width, height, timeout=DEFAULT_TIMEOUT):
        self.width, self.height = width, height
        self._dir = tempfile.TemporaryDirectory(prefix="kelvaron-x-")
        read_end, write_end = os.pipe()
        self._log = open(os.path.join(self._dir.name, "xvfb.log"), "w+b")
        self._process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0",
             f"{width}x{height}x24", "-nolisten", "tcp", "-noreset",
             "-fbdir", self._dir.name],
            pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=self._log,
            stderr=subprocess.STDOUT, start_new_session=True,
            preexec_fn=lambda: _die_with_parent(signal.SIGTERM))
        _live_children[self._process.pid] = signal.SIGTERM
        os.close(write_end)
        try:
            number = self._read_display_number(read_end, timeout)
        except BaseException:
            os.close(read_end)
            self.stop()
            raise
        os.close(read_end)
        self.display = f":{number}"
        self.framebuffer = os.path.join(self._dir.name, "Xvfb_screen0")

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
        _kill_child(self._process.pid)
        try:
            self._process.wait(timeout=DEFAULT_TIMEOUT)
        except subprocess.TimeoutExpired:
            self._process.kill()  # leaves its lock file behind, but ends
            self._process.wait()
        self._log.close()
        self._dir.cleanup()


def _run_x_tool(display, argv, check=True):
    """Runs one X client tool; returns its standard output."""
    env = dict(os.environ, DISPLAY=display)
    done = subprocess.run(argv, env=env, stdin=subprocess.DEVNULL,
                          capture_output=True, text=True,
                          timeout=DEFAULT_TIMEOUT)
    errors = "\n".join(line for line in done.stderr.splitlines()
                       if not any(noise in line for noise in XDOTOOL_NOISE))
    if check and (done.returncode != 0 or errors):
        raise RigError(f"{' '.join(argv)} failed (status {done.returncode}): "
                       f"{errors or done.stdout}")
    return done.stdout if done.returncode == 0 else None


# ----------------------------------------------------------------------------
# Pictures.

class Image:
    """Rows from the top, each pixel three bytes: red, green, blue."""

    def __init__(self, width, height, rgb):
        self.width, self.height, self.rgb = width, height, bytes(rgb)

    def pixel(self, x, y):
        at = (y * self.width + x) * 3
        return tuple(self.rgb[at:at + 3])

    def crop(self, x, y, width, height):
        rows = [self.rgb[((y + row) * self.width + x) * 3:
                         ((y + row) * self.width + x + width) * 3]
                for row in range(height)]
        return Image(width, height, b"".join(rows))

    def colours(self):
        """How many pixels have each colour."""
        return collections.Counter(
            self.rgb[at:at + 3] for at in range(0, len(self.rgb), 3))

    def save_png(self, path):
        def chunk(kind, data):
            body = kind + data
            return (struct.pack(">I", len(data)) + body
                    + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF))
        stride = self.width * 3
        raw = b"".join(b"\x00" + self.rgb[row * stride:(row + 1) * stride]
                       for row in range(self.height))
        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)
        with open(path, "wb") as out:
            out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
                      + chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))

    def __eq__(self, other):
        return (isinstance(other, Image) and self.width == other.width
                and self.height == other.height and self.rgb == other.rgb)


def write_bmp(path, image):
    """Writes an Image as an uncompressed 24-bit BMP, rows from the bottom up
    as the format keeps them, each padded to four bytes."""
    stride = (image.width * 3 + 3) & ~3
    rows = []
    for y in reversed(range(image.height)):
        row = image.rgb[y * image.width * 3:(y + 1) * image.width * 3]
        bgr = bytearray(row)
        bgr[0::3], bgr[2::3] = row[2::3], row[0::3]
        rows.append(bytes(bgr) + b"\0" * (stride - len(row)))
    pixels = b"".join(rows)
    info = struct.pack("<IiiHHIIiiII", 40, image.width, image.height, 1, 24, 0,
                       len(pixels), 2835, 2835, 0, 0)
    header = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(pixels), 0, 0, 14 + len(info))
    with open(path, "wb") as out:
        out.write(header + info + pixels)


def solid_image(width, height, colour):
    return Image(width, height, bytes(colour) * (width * height))


def _read_bgrx(data, start, width, height, bytes_per_line):
    """The usual layout, four bytes a pixel: blue, green, red, unused; by
    slices, since a loop over every pixel takes a tenth of a second."""
    rgb = bytearray(width * height * 3)
    for row in range(height):
        line = data[start + row * bytes_per_line:start + row * bytes_per_line + width * 4]
        out = row * width * 3
        rgb[out:out + width * 3:3] = line[2::4]
        rgb[out + 1:out + width * 3:3] = line[1::4]
        rgb[out + 2:out + width * 3:3] = line[0::4]
    return Image(width, height, rgb)


def _mask_shift(mask):
    shift = 0
    while mask and not mask & 1:
        mask >>= 1
        shift += 1
    return shift


def read_xwd(data):
    """Decodes a true-colour XWD picture of 24 or 32 bits per pixel (what
    Xvfb keeps its 24-bit screen in). The header is always big-endian."""
    fields = struct.unpack(">25I", data[:100])
    (header_size, _version, _format, _depth, width, height, _xoffset,
     byte_order, _unit, _bit_order, _pad, bits_per_pixel, bytes_per_line,
     _visual, red_mask, green_mask, blue_mask, _bits_rgb, _map_entries,
     ncolours) = fields[:20]
    if bits_per_pixel not in (24, 32):
        raise RigError(f"screen has {bits_per_pixel} bits per pixel, expected 24 or 32")
    start = header_size + ncolours * 12
    if len(data) < start + bytes_per_line * height:
        raise RigError("screen file is shorter than its header says")
    step = bits_per_pixel // 8
    if (step, byte_order, red_mask, green_mask, blue_mask) == (4, 0, 0xFF0000, 0xFF00, 0xFF):
        return _read_bgrx(data, start, width, height, bytes_per_line)
    order = "big" if byte_order else "little"
    shifts = [_mask_shift(m) for m in (red_mask, green_mask, blue_mask)]
    rgb = bytearray(width * height * 3)
    out = 0
    for row in range(height):
        line = data[start + row * bytes_per_line:start + row * bytes_per_line + width * step]
        for at in range(0, width * step, step):
            value = int.from_bytes(line[at:at + step], order)
            rgb[out] = (value & red_mask) >> shifts[0]
            rgb[out + 1] = (value & green_mask) >> shifts[1]
            rgb[out + 2] = (value & blue_mask) >> shifts[2]
            out += 3
    return Image(width, height, rgb)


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

def _as_text(terminal_bytes):
    # The terminal turns each "\n" into "\r\n" on the way out.
    return terminal_bytes.decode(errors="replace").replace("\r\n", "\n")


class Game:
    def __init__(self, binary, cwd, env, args, x_server, wrapper=()):
        self.binary = os.path.abspath(binary)
        self.x_server = x_server
        self._symbols = Symbols(self.binary)
        self._memory = None
        self._base = None
        self._maze = None
        self._window = None
        self._status = None
        self._output = bytearray()
        self._output_changed = threading.Condition()
        self._reader_done = False
        environment = dict(os.environ)
        environment.pop("DISPLAY", None)
        if x_server:
            environment.update(DISPLAY=x_server.display, LIBGL_ALWAYS_SOFTWARE="1",
                               GALLIUM_DRIVER="llvmpipe")
        for name, value in (env or {}).items():
            if value is None:
                environment.pop(name, None)
            else:
                environment[name] = value
        self.pid, self._terminal = self._spawn(
            [*wrapper, self.binary, *args], cwd or os.getcwd(), environment)
        _live_children[self.pid] = signal.SIGKILL
        self._reader = threading.Thread(target=self._read_terminal, daemon=True)
        self._reader.start()

    @staticmethod
    def _spawn(argv, cwd, environment):
        pid, terminal = pty.fork()  # new session, the pty as controlling terminal
        if pid == 0:
            try:
                _die_with_parent()
                os.chdir(cwd)
                os.execvpe(argv[0], argv, environment)  # a wrapper is found on PATH
            except BaseException as error:  # never return into the test
                os.write(2, f"rig: cannot start {argv[0]}: {error}\n".encode())
            os._exit(127)
        return pid, terminal

    # -- the terminal ---------------------------------------------------------

    def _read_terminal(self):
        while True:
            try:
                chunk = os.read(self._terminal, 4096)
            except OSError:  # EIO: every end of the pty's other side is closed
                chunk = b""
            with self._output_changed:
                if not chunk:
                    self._reader_done = True
                    self._output_changed.notify_all()
                    return
                self._output += chunk
                self._output_changed.notify_all()

    @property
    def raw_output(self):
        with self._output_changed:
            return bytes(self._output)

    @property
    def output(self):
        return _as_text(self.raw_output)

    def wait_for_output(self, text, timeout=DEFAULT_TIMEOUT):
        deadline = time.monotonic() + timeout
        with self._output_changed:
            while text not in self._decoded_locked():
                remaining = deadline - time.monotonic()
                if self._reader_done or remaining <= 0:
                    why = ("the game's terminal closed" if self._reader_done
                           else f"timed out after {timeout:g} s")
                    raise RigError(f"{why} waiting for output {text!r}; "
                                   f"got {self._decoded_locked()!r}")
                self._output_changed.wait(remaining)
            return self._decoded_locked()

    def _decoded_locked(self):
        return _as_text(bytes(self._output))

    def waiting_for_console_key(self):
        local_modes = termios.tcgetattr(self._terminal)[3]
        return not local_modes & termios.ICANON and not local_modes & termios.ECHO

    def send_console_key(self, char="x", timeout=DEFAULT_TIMEOUT):
        # A key typed before the raw mode would be echoed and held for a line.
        wait_until("the game to wait for a console key (terminal in raw mode)",
                   lambda: self.waiting_for_console_key() or self._raise_if_exited(),
                   timeout)
        os.write(self._terminal, char.encode())

    # -- the process ----------------------------------------------------------

    def exited(self):
        if self._status is None:
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid:
                self._status = os.waitstatus_to_exitcode(status)
                _live_children.pop(self.pid, None)
        return self._status is not None

    def _raise_if_exited(self):
        if self.exited():
            raise RigError(f"the game ended with status {self._status}; "
                           f"output: {self.output!r}")
        return False

    def wait_exit(self, timeout=DEFAULT_TIMEOUT):
        wait_until("the game to exit", self.exited, timeout,
                   lambda: f"output {self.output!r}")
        self._reader.join(timeout)  # so `output` holds all of it
        return self._status

    @contextlib.contextmanager
    def paused(self):
        os.kill(self.pid, signal.SIGSTOP)
        try:
            yield self
        finally:
            os.kill(self.pid, signal.SIGCONT)

    def stop(self):
        if not self.exited():
            _kill_child(self.pid)
            with contextlib.suppress(ChildProcessError):
                os.waitpid(self.pid, 0)
        if self._memory:
            self._memory.close()
        self._reader.join(DEFAULT_TIMEOUT)
        os.close(self._terminal)

    # -- memory ---------------------------------------------------------------

    def read_bytes(self, name):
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
        data = self.read_bytes(name)
        if len(data) == 1:
            return data[0]
        return int.from_bytes(data, "little", signed=True)

    def read_maze(self):
        data = self.read_bytes("maze")
        return [data[row * MAZE_SIZE:(row + 1) * MAZE_SIZE].decode("latin-1")
                for row in range(MAZE_SIZE)]

    def state(self):
        return State(*(self.read_var(name) for name in State._fields))

    # -- the window -----------------------------------------------------------

    def _x(self, *argv, check=True):
        if not self.x_server:
            raise RigError("this game runs without an X server")
        return _run_x_tool(self.x_server.display, list(argv), check)

    def _find_window(self):
        found = self._x("xdotool", "search", "--name", f"^{TITLE}$", check=False)
        return int(found.split()[0]) if found else None

    def window_geometry(self, window=None):
        info = self._x("xwininfo", "-id", str(window or self._window), check=False)
        if not info:
            return None
        values = {}
        for line in info.splitlines():
            key, _, value = line.strip().partition(":")
            values[key] = value.strip()
        return (int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"]),
                int(values["Width"]), int(values["Height"]))

    def window_exists(self):
        return self._find_window() is not None

    def top_level_windows(self):
        """(id, name, width, height) of each named window on the screen."""
        tree = self._x("xwininfo", "-root", "-children")
        return [(int(m[1], 16), m[2], int(m[3]), int(m[4]))
                for m in re.finditer(r'^\s+(0x[0-9a-f]+) "(.*)": \(.*?\)\s+(\d+)x(\d+)',
                                     tree, re.MULTILINE)]

    def _raise_if_other_window(self):
        others = [w for w in self.top_level_windows() if w[1] != TITLE]
        if others:
            raise RigError(f"expected only the window {TITLE!r}, but the game also "
                           f"shows {others} (a message box?); output: {self.output!r}")
        return False

    def window(self, timeout=DEFAULT_TIMEOUT):
        if self._window:
            return self._window
        window = wait_until(f"a window titled {TITLE!r}",
                            lambda: self._find_window() or self._raise_if_exited(),
                            timeout)
        screen = (self.x_server.width, self.x_server.height)
        # The window opens at 800x600 and the full-screen request resizes it
        # later; a picture judged before that is of the wrong frame. Without
        # a window manager the window stays a pixel off the origin, so only
        # its size is compared.
        wait_until(f"the window to be {screen[0]}x{screen[1]} (full screen)",
                   lambda: ((self.window_geometry(window) or (0, 0, 0, 0))[2:] == screen
                            or self._raise_if_other_window() or self._raise_if_exited()),
                   timeout, lambda: f"geometry {self.window_geometry(window)}")
        self._x("xdotool", "windowfocus", "--sync", str(window))
        focused = self._x("xdotool", "getwindowfocus").strip()
        if focused != str(window):
            raise RigError(f"expected input focus on window {window}, got {focused}")
        self._window = window
        self._maze = self.read_maze()  # fixed once the window exists
        return window

    def key(self, name):
        self.window()
        self._x("xdotool", "key", name)

    def step(self, direction, timeout=DEFAULT_TIMEOUT):
        if direction not in DIRECTIONS:
            raise RigError(f"no such direction {direction!r}; one of {list(DIRECTIONS)}")
        self.window()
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
        until two pictures in a row agree, so none is caught mid-frame."""
        if not self.x_server:
            raise RigError("this game runs without an X server")
        if not settled:
            return self._grab()
        previous = [self._grab()]
        def agrees():
            time.sleep(0.02)  # lets the game draw at least one more frame
            current = self._grab()
            same = current == previous[0]
            previous[0] = current
            return same and current
        return wait_until("two screenshots in a row to agree", agrees, timeout)

    def _grab(self):
        with open(self.x_server.framebuffer, "rb") as screen:
            return read_xwd(screen.read())


@contextlib.contextmanager
def start_game(binary, cwd=None, env=None, args=(), display=True, screen=(640, 480),
               wrapper=()):
    x_server = XServer(*screen) if display else None
    try:
        game = Game(binary, cwd, env, args, x_server, wrapper)
        try:
            yield game
        finally:
            game.stop()
    finally:
        if x_server:
            x_server.stop()


# ----------------------------------------------------------------------------
# Planning, for tests that walk the maze.

def shortest_route(maze, start, goal):
    """Arrow names of one shortest route from start (x, z) to goal (x, z)
    through the cells that are not walls, or None if there is none."""
    came_from = {start: None}
    queue = collections.deque([start])
    while queue:
        cell = queue.popleft()
        if cell == goal:
            route = []
            while came_from[cell]:
                cell, direction = came_from[cell]
                route.append(direction)
            return route[::-1]
        for direction, (dx, dz) in DIRECTIONS.items():
            x, z = cell[0] + dx, cell[1] + dz
            if (0 <= x < MAZE_SIZE and 0 <= z < MAZE_SIZE
                    and maze[z][x] != CELL_WALL and (x, z) not in came_from):
                came_from[(x, z)] = (cell, direction)
                queue.append((x, z))
    return None


# ----------------------------------------------------------------------------
# Running a test script.

options = None  # the paths from the test's command line, once run_tests has read them


def run_tests(doc):
    """The main of every test script: reads --game, --assets, --seed-tool
    and --artifacts into rig.options and hands the rest (test names) to
    unittest."""
    global options
    parser = argparse.ArgumentParser(description=doc.splitlines()[0])
    parser.add_argument("--game", required=True)
    parser.add_argument("--assets", required=True)
    parser.add_argument("--seed-tool", required=True)
    parser.add_argument("--artifacts")
    options, rest = parser.parse_known_args()
    unittest.main(module="__main__", argv=[sys.argv[0], "-v", *rest])


def maze_for_seed(tool, seed):
    """What the seed tool generates for `seed`: a dict with "maze" (42 rows),
    "start" and "goal" as (x, z), and "shortest"."""
    lines = subprocess.run([tool, str(seed)], capture_output=True, text=True,
                           check=True, timeout=DEFAULT_TIMEOUT).stdout.splitlines()
    at = lines.index("maze")
    fields = dict(line.split(" ", 1) for line in lines[:at])
    return {
        "maze": lines[at + 1:at + 1 + MAZE_SIZE],
        "start": tuple(int(v) for v in fields["start"].split()),
        "goal": tuple(int(v) for v in fields["goal"].split()),
        "shortest": int(fields["shortest"]),
    }
