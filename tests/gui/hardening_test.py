# SPDX-License-Identifier: MIT
"""The real game under stress: a whole game under valgrind's memcheck, a long
random walk before a win, textures that are missing, unreadable, not files,
huge or of an unknown kind, the window closed by the window system, and the
X server gone in play or under an Error box.

    hardening_test.py --game BIN --assets DIR --seed-tool BIN [--artifacts DIR]
                      [unittest names, e.g. Faults.test_bad_textures]
"""

import os
import random
import shutil
import subprocess
import tempfile
import unittest

import rig

UNKNOWN_FORMAT = "Unknown DIB file format."
SUPPRESSIONS = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                            "valgrind", "gl_and_x.supp")
NOBODY_ID = 65534  # the unprivileged user and group the unreadable case runs as
NOBODY = ("setpriv", f"--reuid={NOBODY_ID}", f"--regid={NOBODY_ID}", "--clear-groups")
VALGRIND_FAILED = 99  # memcheck's exit status when it found an error or a definite leak

# Under valgrind every frame of the software renderer takes many times as
# long, and the CI machine has two cores: the waits are long, the screen small.
VALGRIND_TIMEOUT = 300.0
VALGRIND_SCREEN = (320, 240)

LONG_PLAY_SEED = 1773500966  # the maze of one fixed seed
LONG_PLAY_RANDOM_SEED = 5005
LONG_PLAY_ARROWS = 500

# A 4 GiB file of zero bytes costs no disk (a hole), and a loader that read
# it all would read 4 GiB; the game reads some megabytes of libraries and
# textures besides. Its read count while the box waits shows which it did.
SPARSE_SIZE = 4 << 30
SPARSE_READ_LIMIT = 64 << 20


def open_message(name):
    return f"Failed to open DIB file {name}.\n"


def on_stderr(message):
    """What the game writes to standard error for a box's message: the
    message, ended by a newline if it has none."""
    return message if message.endswith("\n") else message + "\n"


# ----------------------------------------------------------------------------
# Texture files that the loader must refuse.

def make_nothing(_path):
    pass


def make_folder(path):
    os.mkdir(path)


def make_fifo(path):
    os.mkfifo(path)


def make_empty(path):
    open(path, "wb").close()


def make_sparse(path):
    with open(path, "wb") as out:
        out.truncate(SPARSE_SIZE)


def make_header_of(size):
    """A 2x2 24-bit picture behind a header of a later kind (108 or 124
    bytes, as ImageMagick writes), complete and well formed otherwise."""
    return lambda path: rig.write_bmp(path, rig.solid_image(2, 2, (255, 0, 0)), size)


# name, the bad file, how it is made, the message each box shows in turn
BAD_TEXTURES = [
    ("missing wall texture", "1.bmp", make_nothing, [open_message("1.bmp")]),
    ("folder for a texture", "1.bmp", make_folder, [open_message("1.bmp")]),
    ("FIFO for a texture", "1.bmp", make_fifo, [open_message("1.bmp")]),
    ("empty texture", "2.bmp", make_empty, [open_message("2.bmp")]),
    ("4 GiB sparse floor texture", "2.bmp", make_sparse, [UNKNOWN_FORMAT]),
    ("124-byte header", "2.bmp", make_header_of(124), [UNKNOWN_FORMAT]),
    ("108-byte header", "1.bmp", make_header_of(108), [UNKNOWN_FORMAT]),
]


# ----------------------------------------------------------------------------

class Hardening(unittest.TestCase):

    def stderr_file(self):
        """A file outside the working directory for the game's standard error."""
        handle, path = tempfile.mkstemp(prefix="kelvaron-stderr-")
        os.close(handle)
        self.addCleanup(os.remove, path)
        return path

    def open_neighbour(self, game):
        """A direction in which the cell next to the ball is open."""
        directions = rig.open_directions(game.read_maze(), game.where())
        if not directions:
            self.fail(f"expected an open cell next to the start {game.where()}")
        return directions[0]

    def quit_and_finish(self, game, timeout=rig.DEFAULT_TIMEOUT):
        """q, the whole quit report, the console key; returns the exit status."""
        game.key("q")
        rig.check_report(rig.report_of(game.wait_for_report(timeout)))
        game.send_console_key(timeout=timeout)
        return game.wait_exit(timeout)

    # -- message boxes ----------------------------------------------------------

    def wait_for_box(self, game, timeout=rig.DEFAULT_TIMEOUT):
        """The id of the one message box titled "Error", once it has the
        focus (it takes it itself when mapped)."""
        def box_with_focus():
            boxes = [w for w in game.top_level_windows() if w[1] == rig.BOX_TITLE]
            if game.exited():
                raise rig.RigError(f"the game ended with status {game.wait_exit()} "
                                   f"before a box; output {game.output!r}")
            if len(boxes) > 1:
                raise rig.RigError(f"expected one box, got {boxes}")
            if not boxes:
                return None
            return boxes[0][0] if game.x_server.focused_window() == boxes[0][0] else None
        return rig.wait_until(f"a message box titled {rig.BOX_TITLE!r} with the focus",
                              box_with_focus, timeout, lambda: str(game.top_level_windows()))

    def dismiss_box(self, game, gone, what, timeout=rig.DEFAULT_TIMEOUT):
        """Presses Return in the focused box, then waits until gone() is true."""
        game.x_server.key("Return")
        rig.wait_until(what, lambda: gone() or game.exited(), timeout,
                       lambda: str(game.top_level_windows()))
        if game.exited():
            self.fail(f"expected the game to go on after the box, got status "
                      f"{game.wait_exit()}; output {game.output!r}")

    def no_box(self, game):
        return all(w[1] != rig.BOX_TITLE for w in game.top_level_windows())

    def check_boxes_then_play(self, game, stderr_path, messages, while_box=None,
                              timeout=rig.DEFAULT_TIMEOUT):
        """Each box in turn shows its message on standard error as it comes
        up and goes with Return; then the game window fills the screen, a
        step works, and q ends the game with status 0. while_box(game) runs
        while the first box waits. The next box can have the same window id
        as the one before (a new connection of the same client slot), so the
        loader's next message on standard error is what shows that a box
        went, until the last."""
        def stderr_text():
            with open(stderr_path) as stderr:
                return stderr.read()
        written = ""
        for number, message in enumerate(messages):
            self.wait_for_box(game, timeout)
            if while_box and number == 0:
                while_box(game)
            written += on_stderr(message)
            got = stderr_text()
            self.assertEqual(got, written, f"expected standard error {written!r} while "
                             f"the box is up, got {got!r}")
            if number + 1 < len(messages):
                self.dismiss_box(game, lambda: stderr_text() != written,
                                 f"box {number + 1} to go after Return", timeout)
            else:
                self.dismiss_box(game, lambda: self.no_box(game),
                                 "the last box to go after Return", timeout)
        game.window(timeout)  # fails at once if yet another box shows up
        self.assertNotIn(messages[0].strip(), game.output,
                         "expected the message on standard error only, not on standard output")
        self.assertTrue(game.step(self.open_neighbour(game), timeout),
                        "expected a step into the open cell")
        written += rig.replay_line(game.seed()) + "\n"
        status = self.quit_and_finish(game, timeout)
        self.assertEqual(status, 0, f"expected exit status 0 after q, got {status}")
        self.assertEqual(stderr_text(), written,
                         "expected nothing more on standard error than the seed's line")


class Faults(Hardening):

    @rig.case(timeout=300)
    def test_bad_textures(self):
        for name, bad_file, make, messages in BAD_TEXTURES:
            with self.subTest(name):
                folder = rig.texture_folder(self)
                os.remove(os.path.join(folder, bad_file))
                make(os.path.join(folder, bad_file))
                stderr_path = self.stderr_file()
                with rig.start_game(rig.options.game, cwd=folder, stderr=stderr_path) as game:
                    self.check_boxes_then_play(
                        game, stderr_path, messages,
                        self.check_read_little if make is make_sparse else None)

    def check_read_little(self, game):
        with open(f"/proc/{game.pid}/io") as io:
            counts = dict(line.split(": ") for line in io.read().splitlines())
        read = int(counts["rchar"])
        self.assertLess(read, SPARSE_READ_LIMIT,
                        f"expected the game to read less than {SPARSE_READ_LIMIT} bytes "
                        f"with a {SPARSE_SIZE}-byte texture, got {read}")

    @rig.case("two_boxes")
    def test_both_textures_missing_give_two_boxes_in_turn(self):
        folder = rig.texture_folder(self)
        for name in ("1.bmp", "2.bmp"):
            os.remove(os.path.join(folder, name))
        stderr_path = self.stderr_file()
        with rig.start_game(rig.options.game, cwd=folder, stderr=stderr_path) as game:
            self.check_boxes_then_play(game, stderr_path,
                                       [open_message("1.bmp"), open_message("2.bmp")])

    @rig.case()
    def test_unreadable_texture(self):
        folder = rig.texture_folder(self)
        wall = os.path.join(folder, "1.bmp")
        os.chmod(wall, 0)
        as_user = NOBODY if os.geteuid() == 0 else ()
        probe = subprocess.run([*as_user, "sh", "-c", 'test -r "$0"', wall],
                               stdin=subprocess.DEVNULL, capture_output=True, text=True)
        if probe.returncode == 0:
            self.skipTest("a file of mode 000 is readable here (root without setpriv to "
                          "an unprivileged user?)")
        if probe.returncode > 1:
            self.skipTest(f"cannot run as an unprivileged user: {probe.stderr.strip()}")
        stderr_path = self.stderr_file()
        with rig.start_game(rig.options.game, cwd=folder, wrapper=as_user,
                            env=self.own_cache(as_user), stderr=stderr_path) as game:
            runs_as = NOBODY_ID if as_user else os.geteuid()
            self.check_boxes_then_play(game, stderr_path, [open_message("1.bmp")],
                                       self.check_runs_as(runs_as))

    def own_cache(self, as_user):
        """A cache folder the game's user may write: as another user the game
        still has root's HOME, and Mesa would say on standard error that it
        cannot make its shader cache there."""
        if not as_user:
            return None
        cache = tempfile.mkdtemp(prefix="kelvaron-cache-")
        self.addCleanup(shutil.rmtree, cache, ignore_errors=True)
        os.chown(cache, NOBODY_ID, NOBODY_ID)
        return {"XDG_CACHE_HOME": cache}

    def check_runs_as(self, uid):
        def check(game):
            with open(f"/proc/{game.pid}/status") as status:
                real = next(line.split()[1] for line in status if line.startswith("Uid:"))
            self.assertEqual(int(real), uid, f"expected the game to run as user {uid}, "
                             f"got {real}")
        return check


class Memory(Hardening):

    def valgrind(self, log):
        return ("valgrind", "--tool=memcheck", "--leak-check=full",
                "--errors-for-leak-kinds=definite", f"--error-exitcode={VALGRIND_FAILED}",
                f"--suppressions={SUPPRESSIONS}", "--keep-debuginfo=yes",
                "--gen-suppressions=all", "--num-callers=40", f"--log-file={log}")

    def run_under_memcheck(self, folder, play, artifact):
        handle, log = tempfile.mkstemp(prefix="kelvaron-memcheck-", suffix=".log")
        os.close(handle)
        self.addCleanup(os.remove, log)
        # One rendering thread: valgrind runs threads one at a time anyway.
        env = {"LP_NUM_THREADS": "0"}
        try:
            # Standard error apart, so the terminal holds the report alone.
            with rig.start_game(rig.options.game, cwd=folder, env=env, screen=VALGRIND_SCREEN,
                                wrapper=self.valgrind(log), stderr=self.stderr_file()) as game:
                status = play(game)
        finally:
            rig.keep_file(log, artifact)
        with open(log) as text:
            summary = [line for line in text if "ERROR SUMMARY" in line or "lost:" in line]
        self.assertEqual(status, 0, f"expected exit status 0 under memcheck (it gives "
                         f"{VALGRIND_FAILED} for an error or a definite leak), got {status}; "
                         f"{''.join(summary)}(whole log kept as {artifact})")

    @rig.case("memcheck_game", timeout=900)
    def test_a_whole_game_has_no_memory_error_and_no_definite_leak(self):
        def play(game):
            game.wait_for_output(rig.LOADED + "\n", VALGRIND_TIMEOUT)
            game.window(VALGRIND_TIMEOUT)
            there = self.open_neighbour(game)
            back = rig.OPPOSITE[there]
            for direction in (there, back, there):
                self.assertTrue(game.step(direction, VALGRIND_TIMEOUT),
                                f"expected {direction} to be open")
            return self.quit_and_finish(game, VALGRIND_TIMEOUT)
        self.run_under_memcheck(rig.texture_folder(self), play, "memcheck_game.log")

    @rig.case("memcheck_message_box", timeout=900)
    def test_the_message_box_path_has_no_memory_error_and_no_definite_leak(self):
        folder = rig.texture_folder(self)
        os.remove(os.path.join(folder, "1.bmp"))

        def play(game):
            self.wait_for_box(game, VALGRIND_TIMEOUT)
            self.dismiss_box(game, lambda: self.no_box(game), "the box to go after Return",
                             VALGRIND_TIMEOUT)
            game.window(VALGRIND_TIMEOUT)
            self.assertTrue(game.step(self.open_neighbour(game), VALGRIND_TIMEOUT),
                            "expected a step into the open cell")
            return self.quit_and_finish(game, VALGRIND_TIMEOUT)
        self.run_under_memcheck(folder, play, "memcheck_message_box.log")


class LongPlay(Hardening):

    @rig.case("long_play", timeout=600)
    def test_500_random_arrows_then_the_shortest_route_wins(self):
        """Every arrow at rest, the refused ones too; the game's state after
        each accepted step is compared with a model of the walk, so a refused
        arrow that moved or counted anything shows at the next step. The walk
        never steps on the goal, which would end the game early."""
        arrows = random.Random(LONG_PLAY_RANDOM_SEED)
        # On valgrind's small screen: the game draws every frame of every
        # step, and nothing here looks at the picture.
        with rig.start_game(rig.options.game, cwd=rig.texture_folder(self),
                            args=("--seed", str(LONG_PLAY_SEED)),
                            screen=VALGRIND_SCREEN) as game:
            game.window()
            maze = game.read_maze()
            goal = game.goal()
            shortest = game.read_var("shortest_path")
            model = game.state()
            accepted = refused = 0
            while accepted + refused < LONG_PLAY_ARROWS:
                direction = arrows.choice(sorted(rig.DIRECTIONS))
                dx, dz = rig.DIRECTIONS[direction]
                target = (model.player_x + dx, model.player_z + dz)
                if target == goal:
                    continue
                if game.step(direction):
                    accepted += 1
                    model = model._replace(player_x=target[0], player_z=target[1],
                                           move_count=model.move_count + 1)
                    got = game.state()
                    self.assertEqual(got, model, f"after arrow {accepted + refused} "
                                     f"({direction}): expected {model}, got {got}")
                else:
                    refused += 1
                    self.assertEqual(maze[target[1]][target[0]], rig.CELL_WALL,
                                     f"{direction} from {model} refused into an open cell")
            self.assertGreater(refused, 0, "expected the walk to meet walls")
            route = rig.shortest_route(maze, (model.player_x, model.player_z), goal)
            self.assertIsNotNone(route, f"expected a way from {model} to the goal {goal}")
            for direction in route:
                self.assertTrue(game.step(direction), f"expected {direction} to be open")
                accepted += 1
            output = game.wait_for_report()
            game.send_console_key()
            status = game.wait_exit()
            whole_output = game.output  # the seed's line may come after the report's end
        self.assertEqual(status, 0, f"expected exit status 0, got {status}")
        # The counts: the accepted steps, every one of them.
        rig.check_report(rig.report_of(output), won=True, shortest=shortest, moves=accepted)
        expected = rig.replay_line(LONG_PLAY_SEED) + "\n"
        self.assertEqual(rig.after_report(whole_output), expected,
                         "expected the line naming the maze's seed after the report")


class WindowClosed(Hardening):

    @rig.case("window_closed")
    def test_a_close_request_ends_through_glut_with_the_terminal_untouched(self):
        with rig.start_game(rig.options.game, cwd=rig.texture_folder(self)) as game:
            window = game.window()
            settings_before = game.terminal_settings()
            self.assertTrue(game.step(self.open_neighbour(game)))
            game.x_server.send_close_request(window)
            status = game.wait_exit()
            output = game.output
            settings_after = game.terminal_settings()
        # GLUT answers a close request by ending the program with exit(0).
        self.assertEqual(status, 0, f"expected exit status 0 after the close request, got "
                         f"{status}; output {output!r}")
        self.assertEqual(settings_after, settings_before,
                         "expected the terminal's settings as they were")
        self.assertNotIn(rig.SEPARATOR, output, f"expected no report, got {output!r}")


class DisplayLost(Hardening):
    """The X server gone while the game plays, or while an Error box waits:
    no report, since the game did not end, but the game's own word of it and
    the seed's line, so the maze can be played again."""

    @rig.case("display_lost")
    def test_the_x_server_lost_in_play_or_under_the_box_names_the_seed(self):
        # name, the textures in the working folder, the box's message (None: no box)
        cases = [
            ("in play", ("1.bmp", "2.bmp"), None),
            ("while the box is up", ("2.bmp",), open_message("1.bmp")),
        ]
        for name, textures, box_message in cases:
            stderr_path = self.stderr_file()
            with self.subTest(name), rig.start_game(
                    rig.options.game, cwd=rig.texture_folder(self, textures),
                    stderr=stderr_path) as game:
                if box_message:
                    self.wait_for_box(game)
                else:
                    game.window()
                    self.assertTrue(game.step(self.open_neighbour(game)),
                                    "expected a step into the open cell")
                seed, display = game.seed(), game.x_server.display
                game.x_server.stop()
                status = game.wait_exit()
                with open(stderr_path) as stderr:
                    errors = stderr.read()
                expected = (on_stderr(box_message) if box_message else "") + (
                    f"kelvaron: the X display {display} was lost; the game cannot go on\n"
                    f"{rig.replay_line(seed)}\n")
                self.assertEqual((status, errors), (1, expected),
                                 f"expected status 1 and standard error {expected!r} once "
                                 f"the X server is gone {name}, got status {status} and "
                                 f"{errors!r}")
                self.assertNotIn(rig.SEPARATOR, game.output,
                                 f"expected no report, got {game.output!r}")


if __name__ == "__main__":
    rig.run_tests(__doc__)
