# SPDX-License-Identifier: MIT
"""Start-up of the real game: the console phase before GLUT, the full-screen
window, the quit report and the console key, and the maze of a known seed.

    startup_test.py --game BIN --assets DIR --seed-tool BIN [--artifacts DIR]
                    [unittest names, e.g. StartUp.test_quit_keys]
"""

import os
import unittest

import rig

FIXED_CLOCK = "2026-01-01 00:00:00"
WINDOW_GONE_TIMEOUT = 10.0  # seconds; the window goes in the same event pass as q


class StartUp(unittest.TestCase):

    def start(self, **options):
        # Without them the game would stop at a message box.
        for name in ("1.bmp", "2.bmp") if options.get("display", True) else ():
            path = os.path.join(rig.options.assets, name)
            self.assertTrue(os.path.isfile(path), f"expected the texture {path}, "
                            "found none (tools/make_textures makes them)")
        return rig.start_game(rig.options.game, cwd=rig.options.assets, **options)

    @rig.case("no_display")
    def test_progress_lines_come_before_glut_fails_without_display(self):
        with self.start(display=False) as game:
            status = game.wait_exit()
            lines = game.output.splitlines()
        self.assertNotEqual(status, 0, f"expected a failing status, got {status}")
        self.assertGreaterEqual(len(lines), 3, f"expected three lines or more, got {lines}")
        self.assertEqual(lines[:2], [rig.LOADING, rig.LOADED],
                         f"expected the progress lines first, got {lines}")
        self.assertIn("failed to open display", lines[2],
                      f"expected GLUT's message after the progress lines, got {lines}")

    def quit_with(self, game, key):
        game.wait_for_output(rig.LOADED + "\n")
        game.window()  # appears, becomes full screen, takes the focus
        game.key(key)
        return game.wait_for_report()

    @rig.case("quit_report")
    def test_quit_keys_print_the_report_and_wait_for_a_console_key(self):
        for key in ("q", "Q", "Escape"):
            with self.subTest(key=key), self.start() as game:
                output = self.quit_with(game, key)
                if game.exited():
                    self.fail("expected the game to wait for a console key, but it "
                              f"ended with status {game.wait_exit()}")
                rig.check_report(rig.report_of(output))
                seed = game.seed()
                game.send_console_key("k")
                status = game.wait_exit()
                self.assertEqual(status, 0, f"expected exit status 0, got {status}")
                self.assertEqual(rig.after_report(game.output), rig.replay_line(seed) + "\n",
                                 "expected the seed's line after the report, and the console "
                                 "key not echoed")

    @rig.case("window_gone")
    def test_the_window_is_gone_before_the_report_begins(self):
        # The terminal takes no output after q, so the game's first write of
        # the report stays in progress: the window must be gone by then.
        with self.start() as game:
            self.check_screen_is_drawn(game)
            with game.output_held():
                game.key("q")
                rig.wait_until("the game to write the report's first line",
                               game.writing_to_terminal)
                rig.wait_until("the window to leave the screen before the report's first "
                               "line is written", lambda: not game.window_exists(),
                               WINDOW_GONE_TIMEOUT, lambda: str(game.top_level_windows()))
            output = game.wait_for_report()
            self.assertEqual(output.split(rig.LOADED + "\n", 1)[1].splitlines()[0], rig.SEPARATOR,
                             f"expected the report to follow the progress lines, got {output!r}")
            self.assertFalse(game.exited(), "expected the game to wait for the console key "
                             "after the report")

    def check_screen_is_drawn(self, game):
        game.window()
        picture = game.screenshot()
        rig.keep_picture(picture, "startup_full_screen.png")
        colours = picture.colours()
        self.assertGreater(len(colours), 1,
                           f"expected a drawn scene over the screen, got one colour {colours}")

    @rig.case("fixed_clock_maze")
    def test_fixed_clock_gives_the_maze_of_that_seed(self):
        seed = rig.clock_seconds(FIXED_CLOCK)
        expected = rig.maze_for_seed(rig.options.seed_tool, seed)
        with self.start(env=rig.fixed_clock(FIXED_CLOCK)) as game:
            game.window()
            got = {
                "maze": game.read_maze(),
                "start": game.where(),
                "goal": game.goal(),
                "shortest": game.read_var("shortest_path"),
            }
            extent = (game.read_var("maze_cols"), game.read_var("maze_rows"))
        self.assertEqual(extent, (42, 42), f"expected a 42 by 42 maze, got {extent}")
        if got["maze"] != expected["maze"]:
            self.fail(f"the game's maze is not the one of seed {seed}"
                      f"{self.seed_that_matches(got['maze'], seed)}; first rows that "
                      f"differ: {self.differing_rows(expected['maze'], got['maze'])}")
        for field in ("start", "goal", "shortest"):
            self.assertEqual(got[field], expected[field],
                             f"{field}: expected {expected[field]} (seed {seed}), "
                             f"got {got[field]}")
        route = rig.shortest_route(got["maze"], got["start"], got["goal"])
        self.assertIsNotNone(route, f"expected a way from {got['start']} to {got['goal']}")
        self.assertEqual(len(route), got["shortest"],
                         f"expected a shortest route of shortest_path = {got['shortest']} "
                         f"steps, got {len(route)}")

    @staticmethod
    def seed_that_matches(maze, seed):
        for other in range(seed - 3, seed + 4):
            if other != seed and rig.maze_for_seed(rig.options.seed_tool, other)["maze"] == maze:
                return f" but the one of seed {other}"
        return ""

    @staticmethod
    def differing_rows(expected, got):
        rows = [(z, e, g) for z, (e, g) in enumerate(zip(expected, got)) if e != g]
        return "; ".join(f"row {z}: expected {e}, got {g}" for z, e, g in rows[:3])


if __name__ == "__main__":
    rig.run_tests(__doc__)
