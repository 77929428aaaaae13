# SPDX-License-Identifier: MIT
"""What a caller leaves the real game: standard streams closed or pointing
nowhere, and the display given on its command line.

    streams_test.py --game BIN --assets DIR --seed-tool BIN [--artifacts DIR]
                    [unittest names, e.g. Streams.test_lost_output_is_told_and_fails]
"""

import os
import signal
import unittest

import rig

NULL = "/dev/null"
MISSING_WALL = "Failed to open DIB file 1.bmp.\n"


def lost_line(what, reason):
    return f"kelvaron: could not write {what} to standard output: {reason}\n"


def closed_pipe():
    """The write end of a pipe whose reader has gone."""
    read_end, write_end = os.pipe()
    os.close(read_end)
    return write_end


class Caller(unittest.TestCase):

    def start(self, **options):
        options.setdefault("cwd", rig.options.assets)
        return rig.start_game(rig.options.game, **options)

    def quit_and_answer(self, game):
        """q in the window, the console key once the game waits for it; the
        exit status."""
        game.window()
        game.key("q")
        game.send_console_key()
        return game.wait_exit()

    def dismiss_box_on(self, server, game, elsewhere=None):
        """Waits for the box on `server` with the focus, failing at once if
        the game fills the screen without one or a box opens on `elsewhere`,
        presses Return in it and waits for it to go."""
        def full_screen():
            screen = (server.width, server.height)
            return any((server.geometry(w) or (0, 0, 0, 0))[2:] == screen
                       for w in server.windows_named(rig.TITLE))

        def box():
            if game.exited():
                raise rig.RigError(f"the game ended with status {game.wait_exit()} before "
                                   f"a box; output {game.output!r}")
            if elsewhere and elsewhere.windows_named(rig.BOX_TITLE):
                raise rig.RigError(f"expected the box on {server.display}, the game's "
                                   f"display, got it on {elsewhere.display}")
            boxes = server.windows_named(rig.BOX_TITLE)
            if not boxes and full_screen():
                raise rig.RigError("expected a box before the game filled the screen, "
                                   "got the game full screen and no box")
            return boxes and server.focused_window() == boxes[0]
        rig.wait_until(f"a box titled {rig.BOX_TITLE!r} with the focus on {server.display}",
                       box, rig.DEFAULT_TIMEOUT, lambda: str(server.top_level_windows()))
        server.key("Return")
        rig.wait_until("the box to go after Return",
                       lambda: not server.windows_named(rig.BOX_TITLE) or game.exited(),
                       rig.DEFAULT_TIMEOUT, lambda: str(server.top_level_windows()))


class Streams(Caller):

    @rig.case("closed_are_filled", timeout=300)
    def test_closed_streams_are_filled_before_anything_opens(self):
        # The X connection must not take a closed descriptor: with 1 closed,
        # the report went into the X protocol and the exit hung in
        # XCloseDisplay.
        for fd, name in enumerate(("stdin", "stdout", "stderr")):
            with self.subTest(closed=name), self.start(**{name: rig.CLOSED}) as game:
                game.window()
                got = [game.descriptor(n) for n in range(3)]
                try:
                    status = self.quit_and_answer(game)
                except rig.RigError as error:
                    self.fail(f"with {name} closed: {error}; descriptors 0-2 in play: {got}")
                self.assertEqual(got[fd], NULL,
                                 f"expected {name} filled with {NULL}, got {got[fd]!r}; "
                                 f"descriptors 0-2 in play: {got}")
                others = [target for n, target in enumerate(got) if n != fd]
                self.assertTrue(all(target.startswith("/dev/pts/") for target in others),
                                f"expected the other two on the terminal, got {got}")
                expected = 1 if name == "stdout" else 0  # a report that went nowhere
                self.assertEqual(status, expected,
                                 f"with {name} closed: expected status {expected}, got {status}")

    @rig.case("lost_output", timeout=300)
    def test_lost_output_is_told_and_fails(self):
        # name, what the game's standard output is, signals ignored, the reason
        cases = [
            ("closed", lambda: rig.CLOSED, (), "Bad file descriptor"),
            ("/dev/full", lambda: "/dev/full", (), "No space left on device"),
            ("closed pipe, SIGPIPE ignored", closed_pipe, (signal.SIGPIPE,), "Broken pipe"),
        ]
        for name, stdout, ignored, reason in cases:
            stream = stdout()
            if isinstance(stream, int):
                self.addCleanup(os.close, stream)
            progress = lost_line("the progress lines", reason)
            report = lost_line("the report", reason)
            with self.subTest(stdout=name), self.start(
                    stdout=stream, ignored_signals=ignored) as game:
                # Told as soon as generation is over, before the window.
                game.wait_for_output(progress)
                game.window()
                game.key("q")
                output = game.wait_for_output(report)
                self.assertNotIn(rig.SEPARATOR, output,
                                 f"expected no report on the terminal, got {output!r}")
                game.send_console_key()
                status = game.wait_exit()
                self.assertEqual(status, 1, f"expected status 1 for a lost report, got {status}")
                lines = game.output.splitlines(keepends=True)
                for line in (progress, report):
                    self.assertEqual(lines.count(line), 1,
                                     f"expected {line!r} once, got {game.output!r}")

    @rig.case("lost_without_display")
    def test_lost_progress_lines_are_told_without_a_display(self):
        progress = lost_line("the progress lines", "No space left on device")
        with self.start(stdout="/dev/full", display=False) as game:
            status = game.wait_exit()
            lines = game.output.splitlines(keepends=True)
        self.assertEqual(lines[:1], [progress],
                         f"expected the lost progress lines told first, got {lines}")
        self.assertEqual(lines.count(progress), 1, f"expected the line once, got {lines}")
        self.assertTrue(any("failed to open display" in line for line in lines[1:]),
                        f"expected GLUT's message after it, got {lines}")
        self.assertNotEqual(status, 0, f"expected a failing status, got {status}")

    @rig.case("pipe_gets_report")
    def test_a_pipe_gets_the_whole_report_with_status_0(self):
        read_end, write_end = os.pipe()
        with open(read_end, "rb") as reader, self.start(stdout=write_end) as game:
            os.close(write_end)  # the game holds the only writer now
            status = self.quit_and_answer(game)
            piped = reader.read().decode()
        self.assertEqual(status, 0, f"expected status 0 after a written report, got {status}")
        head = rig.LOADING + "\n" + rig.LOADED + "\n"
        self.assertTrue(piped.startswith(head), f"expected the progress lines first, got {piped!r}")
        problems = rig.report_problems(rig.report_of(piped))
        self.assertEqual(problems, [], f"expected the quit report through the pipe: {problems}")

    @rig.case("closed_pipe_sigpipe")
    def test_a_closed_pipe_with_sigpipe_at_its_default_ends_the_game_by_it(self):
        stream = closed_pipe()
        self.addCleanup(os.close, stream)
        with self.start(stdout=stream) as game:
            status = game.wait_exit()
            window = game.window_exists()
        self.assertEqual(status, -signal.SIGPIPE,
                         f"expected death by SIGPIPE at the first progress line, got {status}")
        self.assertFalse(window, "expected the game gone before any window")

    @rig.case("closed_stderr_box")
    def test_closed_standard_error_and_a_missing_texture(self):
        # The loader's message went into the X stream: the game never filled
        # the screen and q did nothing.
        with self.start(cwd=rig.texture_folder(self, ["2.bmp"]), stderr=rig.CLOSED) as game:
            self.dismiss_box_on(game.x_server, game)
            status = self.quit_and_answer(game)
            output = game.output
        self.assertEqual(status, 0, f"expected status 0 after the report, got {status}")
        problems = rig.report_problems(rig.report_of(output))
        self.assertEqual(problems, [], f"expected the quit report on the terminal: {problems}")


class Display(Caller):

    @rig.case("box_on_window_display", timeout=300)
    def test_the_box_opens_on_the_display_of_the_window(self):
        for name, other_display in (("$DISPLAY unset", False), ("$DISPLAY another server", True)):
            with self.subTest(name), rig.XServer() as other:
                env = {"DISPLAY": other.display} if other_display else {}
                with self.start(cwd=rig.texture_folder(self, ["2.bmp"]), display_by_option=True,
                                env=env) as game:
                    self.dismiss_box_on(game.x_server, game, other if other_display else None)
                    status = self.quit_and_answer(game)
                    output = game.output
                    elsewhere = other.top_level_windows()
                self.assertEqual(elsewhere, [], f"expected nothing on {other.display}, "
                                 f"got {elsewhere}")
                self.assertEqual(status, 0, f"expected status 0 after the report, got {status}")
                self.assertIn(MISSING_WALL, output, "expected the message on standard error")


if __name__ == "__main__":
    rig.run_tests(__doc__)
