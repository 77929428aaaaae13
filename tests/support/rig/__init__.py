# SPDX-License-Identifier: MIT
"""The one harness for everything in Python that drives the real game or
makes its files: tests, bench scripts and tools. It owns the private X
server, the game in a pseudo-terminal, keys to its window and to its
console, its variables read from its memory, pictures of the screen, BMP
files, the report's text and the seed tool's output. Python's standard
library, Debian's python3-pexpect (with ptyprocess) for terminals and
python3-xlib for the X server (so run it with Debian's /usr/bin/python3);
the outside tools are bash, Xvfb, nm (binutils) and libfaketime. Tests
find it through PYTHONPATH (CTest sets it); scripts in tools/ and fuzz/ put
tests/support/ on sys.path themselves.

    import rig

    with rig.start_game(binary, cwd=assets_dir, env=rig.fixed_clock(when)) as game:
        game.wait_for_output(rig.LOADED + "\\n")
        game.window()                # waits for "Kelvaron 2" to fill the screen
        game.step("Right")           # one arrow, back once the ball is at rest
        image = game.screenshot()    # Image: .pixel(x, y), .save_png(path)
        game.key("q")                # any keysym name
        output = game.wait_for_output(rig.REPORT_END)
        game.send_console_key()      # once the game waits for it
        assert game.wait_exit() == 0
    rig.check_report(rig.report_of(output))  # every line of the quit report
    assert rig.after_report(game.output) == rig.replay_line(rig.clock_seconds(when)) + "\\n"

RUNNING A TEST SCRIPT (running.py)
run_tests(__doc__)  the main of a test script: puts --game, --assets,
    --seed-tool and --artifacts in rig.options and runs the unittest cases
    named after them.
options             those paths (options.game, .assets, .seed_tool, .artifacts)
artifact_path(name) -> where to keep a file for people to see after the run,
    or None when the run keeps none (no --artifacts); keep_picture(image,
    name) saves a PNG there, keep_file(path, name) copies a file there.
texture_folder(case, textures=("1.bmp", "2.bmp")) -> a working folder with
    copies of those textures from --assets, open to every user, removed when
    the test case ends.

THE GAME (game.py)
start_game(binary, cwd=None, env=None, args=(), display=True, screen=(640, 480),
           wrapper=(), x_server=None, stderr=None, stdin=None, stdout=None,
           ignored_signals=(), core_dumps=True, display_by_option=False,
           job_control=False)
    Context manager giving a Game. Starts a private XServer of size `screen`
    (unless display=False, which runs the game with DISPLAY unset, or
    `x_server` gives one to use, which is then left running) and the game
    inside a new pseudo-terminal that is its controlling terminal, in `cwd`
    (where it reads "1.bmp" and "2.bmp"), with os.environ plus `env` (a value
    of None removes that variable). Leaving the block kills the game and its
    own X server, whatever happened; so do exit and SIGTERM/SIGINT/SIGHUP,
    and both children die with this process even if it is SIGKILLed.
    `wrapper` is a command put before the game's ("valgrind", ...), looked
    up on PATH; it must end by exec'ing the game in the same process (as
    valgrind, setpriv and `sh -c 'exec "$@"'` do), since pid is what the
    rig reads memory from. The game's load base comes from /proc/PID/maps,
    so reads work under valgrind as well. `binary` may be a launcher that
    execs the game for everything but memory reads.
    The caller's side of the start, as a shell would leave it:
    stdin, stdout, stderr  each None (the terminal), CLOSED (closed, as after
                        `>&-`), a path (opened for reading for stdin, else
                        created for writing: "/dev/full", a file to read
                        later) or a descriptor of this process (a pipe's
                        end) to put there.
    ignored_signals     signals the game starts with ignored (nohup, `trap ""
                        SIG`); every other one starts at its default action,
                        SIGPIPE and SIGXFSZ too (Python ignores those itself).
    core_dumps=False    no core file, for a test that ends the game by a
                        signal that would dump one.
    display_by_option   the game is told its server by `-display NAME` before
                        `args` instead of $DISPLAY, which is unset (`env` can
                        set one, e.g. another server's).
    job_control         the game runs as a job of a player's shell: a real
                        `bash --norc --noprofile -i` leads the pty's session
                        and starts the game with `GAME ARGS REDIRECTIONS &`,
                        then `fg`, so it is in a process group of its own in
                        the terminal's foreground and can be stopped and
                        resumed as from a shell: see game.job (a Shell).
                        pid is still the game's; its status is the one the
                        shell's prompt shows. paused() is not for such a
                        game: the shell takes the terminal back whenever it
                        stops.
start_shell(cwd=None, env=None, x_server=None)
    Context manager giving a Shell alone (bash -i in a new pty, in `cwd`,
    with the game's environment: game_environment(x_server, env)), for a
    test that types its own command lines. Leaving the block kills the
    shell and the job it started.
fixed_clock(when) -> env entries that start the game's clock at `when`
    (UTC, "YYYY-MM-DD HH:MM:SS") through libfaketime; the clock then runs on
    at the real rate. clock_seconds(when) is the seed that the game draws.
TITLE, BOX_TITLE    the titles of the game's window and of the loader's box
CLOSED              a standard stream closed at start (see start_game)

Game:
  pid, x_server             (None without a display)
  output / raw_output       everything the game printed on its terminal so
                            far (output: text, "\\r\\n" read as "\\n")
  wait_for_output(text, timeout=) -> output; waits until `text` is in it
  window(timeout=) -> id    waits for the window titled TITLE and for it to
                            cover the whole screen, gives it the input
                            focus; later calls return the same id at once.
                            Fails at once if another window (a message box)
                            shows up or the game ends.
  use_window(id)            under a window manager, the window found
                            through rig.desktop is the one window() gives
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
  where(), goal() -> (x, z) the ball's cell, the goal's cell
  seed() -> int             the seed the maze was generated from
  state() -> State          (player_x, player_z, step_x, step_z, moving,
                            move_count), see READS below
  wait_for_state(expected)  waits until state() reads exactly `expected`
  screenshot(settled=True) -> Image of the whole screen, once it stays the
                            same while the game draws several frames
  processor_time() -> float seconds of processor time the game has used
  output_held()             context manager: the game's terminal takes no
                            output inside (as after Ctrl-S), so the game's
                            next write to it blocks until the block ends
  writing_to_terminal() -> bool: the game is inside a write to its standard
                            output or error (held by output_held())
  terminal_settings()       the game's terminal's settings now (a
                            termios.tcgetattr list), to compare before/after
  waiting_for_console_key() -> bool: the terminal has left canonical mode,
                            which the game does only for the key wait after
                            the report; raises at once if echo is still on
  send_console_key(char="x") waits for the key wait (as above), then types
                            `char` there; wait_exit() then fails if anything
                            came on the terminal after the key (an echo)
  type_on_console(text)     types `text` on the terminal now, whatever the
                            game is doing (keys a player typed there in play)
  console_input_pending() -> int: typed bytes the terminal holds unread (in
                            canonical mode only whole lines count)
  wait_exit(timeout=) -> exit status (negative: killed by that signal)
  exited() -> bool          without waiting
  descriptor(fd) -> what the game's descriptor is now ("/dev/null",
                            "socket:[123]", "/dev/pts/4"), None if closed
  ignored_signals() -> {signal numbers} the game ignores now (/proc SigIgn)
  job                       with job_control, the game's Shell (else None)
  terminal                  the pty's Terminal (terminal.py): spawned by
                            ptyprocess, read through pexpect; .fd, .pid (the
                            game's, or the shell's), .write(text), .status()

THE PLAYER'S SHELL (shell.py)
Shell: bash -i in a Terminal, from its first prompt on. Its prompt is
    PROMPT, "(shell $?) ": the status of the command before it.
    pid                     the shell's; job_pid the game's once started
    run(line) -> text       types a command line at the prompt and waits for
                            the next; what the command printed, without the
                            echoed line. status: the status the prompt shows
    type(text)              types `text` now, whatever reads it (the game's
                            key wait, in the foreground)
    wait_for_prompt() -> status of the next prompt not yet waited for
    settings() -> str       `stty -g` typed at the prompt: the terminal as
                            the shell leaves it to a command;
                            settings_before: the same just before the job
    start_job(argv, redirections="") -> pid: `ARGV REDIRECTIONS &` (the pid
                            bash prints), then fg
    signal(sig)             sig to the job's process group, from outside
    stop(sig) -> termios settings: sig with the shell held (SIGSTOP), back
                            once the job has stopped, with the terminal as
                            the job left it, before bash puts its own back
    wait_stopped() -> the signal that stopped the job, as `jobs -l` tells
    foreground()            fg;  background(): bg
    wait_job_end() -> the job's status at the prompt after it (-N: signal N)
    job_state()             its /proc state letter ("T": stopped), None once gone
settings_from_stty(text) -> [iflag, oflag, cflag, lflag, [control chars]]
    (the first four at their termios.tcgetattr places)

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

THE X SERVER (x_server.py)
XServer(width=640, height=480, screen_file=True)  a private Xvfb of that
    size (24-bit) on a display it picks itself; a context manager that stops
    it, or .stop(). screen_file=False keeps the screen in memory only (for a
    measurement; no screenshots then).
    .display, .width, .height, .log() (what Xvfb printed)
    .environment(base=None) -> base (default os.environ) with this DISPLAY
                              and Mesa's software renderer, for a GL client
    Every question below goes to the server itself, through the rig's own
    python-xlib connection: no subprocess.
    .windows_named(title) -> [id] at any depth (WM_NAME, else _NET_WM_NAME)
    .top_level_windows() -> [(id, name, w, h)] of the root's named children
    .window_geometry(id) -> (x, y, w, h) or None
    .full_screen_window(title, timeout=, check=) -> id: waits for the window
                              titled `title` to cover the screen, focuses it
    .focus(id), .focused_window() -> id or None, .key(name) (XTEST, by
                              keysym name; Shift held for "Q" and the like)
    .send_close_request(id)   WM_DELETE_WINDOW, as a window manager sends it
    .grab() -> Image now; .screenshot(work=) -> Image once the screen stays
                              the same (while work(), a drawing program's
                              processor time, grows by SETTLE_WORK)

PLAYERS' DESKTOPS (desktop.py, imported as `from rig import desktop`)
window_manager(server, name) runs openbox or fluxbox (WINDOW_MANAGERS) on a
    server until its start-up is done; TwoMonitors(outer, w, h) is Xephyr
    with Xinerama on an Xvfb; Desktop(display) reads windows, properties and
    the focus through python-xlib, presses keys through XTEST and shows a
    terminal-like window (terminal()).

A PLAYER'S TERMINAL EMULATOR (xterm.py, `from rig.xterm import start_xterm`)
start_xterm(x_server, binary, args=(), cwd=None) -> Xterm: xterm (its
    window titled XTERM_TITLE) running `bash -i`, which starts the game as
    its job (`GAME ARGS &`, then `fg`) once start_game() says so; start a
    window manager after it. start_game() -> GameInXterm, a Game for its
    memory, window and keys (read_var, step, key, ...), whose exit status
    is the one the shell got; shell_input() -> the bytes the shell found in
    its input after the game, all of them until it was quiet for half a
    second. Keys reach xterm only through the X server, as a player's do.

THE MAZE AND THE SEED TOOL (seeds.py)
MAZE_SIZE, CELL_WALL, CELL_OPEN; DIRECTIONS {arrow name: (dx, dz)}, OPPOSITE
maze_for_seed(tool, seed) -> {"seed", "maze", "start", "goal", "shortest"}
    from the seed tool (tests/support/maze_for_seed), as generated in-process;
    parse_seed_tool(text) reads the same from its output.
shortest_route(maze, start, goal) -> arrow names of one shortest route,
    found here by its own breadth-first search, or None.
distances_from(maze, start) -> {cell: distance} of every cell it reaches.
is_open(maze, cell), open_directions(maze, cell) -> [arrow names]

THE REPORT (report.py)
LOADING, LOADED     the progress lines; SEPARATOR, BANNER, SERIES,
    CONGRATULATE, BEST, DEDICATION the report's fixed lines; REPORT_END its
    last two lines; shortest_line(n), your_path_line(n) its count lines.
expected_report(won=False, shortest=None, moves=None) -> every line of the
    report in order, a FreeLine(indent) where only the shape is fixed.
report_problems(got, expected) -> [what differs, line by line]; [] if none
check_report(got, won=False, shortest=None, moves=None) raises RigError
    listing every difference from expected_report(won, shortest, moves)
report_of(output) -> the report's lines: everything after the progress lines
    up to the report's last line
after_report(output) -> what came after the report's last line: on the
    terminal, replay_line(seed), the line on standard error that names the
    maze's seed and the command that plays it again

PICTURES (pictures.py) AND BMP FILES (bmp.py)
Image(width, height, rgb): rows from the top, 3 bytes a pixel; .pixel(x, y),
    .row(y), .crop(x, y, w, h), .colours() (Counter of pixel bytes),
    .save_png(path); Image.from_rows(rows of (r, g, b)).
solid_image(w, h, colour), read_xwd(data), png_bytes(image)
write_bmp(path, image, header_size=40), image_bmp(image, header_size=40):
    a picture as an uncompressed 24-bit BMP (108 or 124: a header of a later
    kind around it). Every other kind is built from the pieces in rig.bmp:
    bmp_file(header, pixels, table, file_header), info_header(...),
    core_header(...), colour_table(...), masks(...), pixel_rows(...).

THE PICTURE THE GAME MUST DRAW (traced.py)
Scene(maze, ball, step, goal, wall_texture, floor_texture): what the game
    shows: its maze, the ball's cell (x, z) and step offsets in eighths, the
    goal's cell, the two textures as Images.
trace_scene(scene, width, height) -> Traced(image, comparable): the picture
    of the scene in a window of that size, worked out by casting a ray
    through every pixel (bilinear repeating textures, the fixed light, the
    camera behind and above the ball), and per pixel 1 where it lies well
    inside one surface, 0 on an edge between two.
differences(screen, window, traced, tolerance) -> ([(x, y, got, wanted)],
    pixels compared): the comparable pixels of the window (x, y, w, h on the
    screen) that are off by more than `tolerance` levels in a channel.
marked(screen, window, found) -> the screen with those pixels in magenta.

WAITING (waiting.py)
wait_until(what, probe, timeout, last_seen): polls probe() until it gives a
    true value and returns it, or raises RigError naming `what`.
RigError, DEFAULT_TIMEOUT. Everything that waits polls (the game's memory,
the window's geometry, the terminal) and gives up after its timeout with a
RigError that says what it waited for and what it saw last; no result is
ever judged by elapsed time.
"""

from . import bmp
from .bmp import image_bmp, write_bmp
from .game import (BOX_TITLE, CLOSED, TITLE, Game, State, clock_seconds, fixed_clock,
                   game_environment, start_game, start_shell)
from .pictures import Image, png_bytes, read_xwd, solid_image
from .report import (BANNER, BEST, CONGRATULATE, DEDICATION, LOADED, LOADING, REPORT_END,
                     SEPARATOR, SERIES, FreeLine, after_report, check_report,
                     expected_report, replay_line, report_of, report_problems,
                     shortest_line, your_path_line)
from .running import (artifact_path, keep_file, keep_picture, options, run_tests,
                      texture_folder)
from .traced import Scene, Traced, differences, marked, trace_scene
from .shell import Shell, settings_from_stty
from .seeds import (CELL_OPEN, CELL_WALL, DIRECTIONS, MAZE_SIZE, OPPOSITE,
                    distances_from, is_open, maze_for_seed, open_directions,
                    parse_seed_tool, shortest_route)
from .waiting import DEFAULT_TIMEOUT, RigError, wait_until
from .x_server import XServer

__all__ = [
    "bmp", "image_bmp", "write_bmp",
    "BOX_TITLE", "CLOSED", "TITLE", "Game", "State", "clock_seconds", "fixed_clock",
    "game_environment", "start_game", "start_shell",
    "Image", "png_bytes", "read_xwd", "solid_image",
    "BANNER", "BEST", "CONGRATULATE", "DEDICATION", "LOADED", "LOADING", "REPORT_END",
    "SEPARATOR", "SERIES", "FreeLine", "after_report", "check_report", "expected_report",
    "replay_line", "report_of", "report_problems", "shortest_line", "your_path_line",
    "artifact_path", "keep_file", "keep_picture", "options", "run_tests", "texture_folder",
    "CELL_OPEN", "CELL_WALL", "DIRECTIONS", "MAZE_SIZE", "OPPOSITE", "distances_from",
    "is_open", "maze_for_seed", "open_directions", "parse_seed_tool", "shortest_route",
    "Shell", "settings_from_stty",
    "Scene", "Traced", "differences", "marked", "trace_scene",
    "DEFAULT_TIMEOUT", "RigError", "wait_until",
    "XServer",
]
