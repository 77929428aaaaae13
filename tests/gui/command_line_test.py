# SPDX-License-Identifier: MIT
"""The command line of the real game under a private X server: --seed N
plays the maze of that seed whatever the clock says, the seed named after
the report plays the same maze again, and GLUT's options reach glutInit:
-display opens the game on the server it names with DISPLAY unset, and the
others leave a full-screen game that plays.

    command_line_test.py --game BIN --assets DIR --seed-tool BIN [--artifacts DIR]
                         [unittest names, e.g. CommandLine.test_seed_line_replays_the_maze]
"""

import os
import re
import tempfile
import unittest

import rig

CLOCK = "2026-01-01 00:00:00"  # a fixed clock, whose own seed no case asks for
OTHER_CLOCK = "2026-06-30 12:00:00"
REPLAY = re.compile(r"kelvaron --seed (\d+)\n\Z")


class CommandLine(unittest.TestCase):

    def start(self, **options):
        return rig.start_game(rig.options.game, cwd=rig.options.assets, **options)

    def maze_of(self, game):
        """What the running game holds, in the seed tool's terms."""
        game.window()
        return {"seed": game.seed(), "maze": game.read_maze(), "start": game.where(),
                "goal": game.goal(), "shortest": game.read_var("shortest_path")}

    def quit(self, game):
        """q, the quit report, the console key, status 0; returns what came
        on the terminal after the report."""
        game.key("q")
        rig.check_report(rig.report_of(game.wait_for_report()))
        game.send_console_key()
        status = game.wait_exit()
        self.assertEqual(status, 0, f"expected exit status 0, got {status}")
        return rig.after_report(game.output)

    def check_same_maze(self, got, expected, what):
        for field in ("seed", "start", "goal", "shortest"):
            self.assertEqual(got[field], expected[field],
                             f"{field}: expected {expected[field]} ({what}), got {got[field]}")
        rows = [(z, e, g) for z, (e, g) in enumerate(zip(expected["maze"], got["maze"]))
                if e != g]
        self.assertEqual(rows, [], f"expected the maze of {what}; rows that differ "
                         f"(row, expected, got): {rows[:3]}")

    @rig.case("seed_option")
    def test_seed_option_plays_that_maze_whatever_the_clock(self):
        cases = [
            (("--seed", "0"), 0),
            (("--seed", "4294967295"), 4294967295),
            (("--seed=1773500966",), 1773500966),
            (("--seed", "1", "--seed", "7"), 7),
        ]
        for args, seed in cases:
            with self.subTest(args=" ".join(args)):
                with self.start(args=args, env=rig.fixed_clock(CLOCK)) as game:
                    got = self.maze_of(game)
                    printed = game.output
                    after = self.quit(game)
                self.assertEqual(printed, f"{rig.LOADING}\n{rig.LOADED}\n",
                                 "expected the progress lines alone before the report")
                self.check_same_maze(got, rig.maze_for_seed(rig.options.seed_tool, seed),
                                     f"seed {seed}")
                self.assertEqual(after, rig.replay_line(seed) + "\n",
                                 "expected the line naming the seed after the report")

    @rig.case("seed_line_replays")
    def test_seed_line_replays_the_maze(self):
        with self.start(env=rig.fixed_clock(CLOCK)) as game:
            first = self.maze_of(game)
            after = self.quit(game)
        clock_seed = rig.clock_seconds(CLOCK)
        self.assertEqual(after, rig.replay_line(clock_seed) + "\n",
                         "expected the line naming the clock's seed after the report")
        named = REPLAY.search(after)
        self.assertIsNotNone(named, f"expected a command to replay the maze, got {after!r}")
        with self.start(args=("--seed", named[1]), env=rig.fixed_clock(OTHER_CLOCK)) as game:
            again = self.maze_of(game)
            after_again = self.quit(game)
        self.check_same_maze(again, first, f"the first game, replayed with --seed {named[1]}")
        self.assertEqual(after_again, after, "expected the replay to name the same seed")

    @rig.case("glut_options")
    def test_glut_options_reach_glut_and_the_game_plays(self):
        others = [
            (),
            ("-sync", "-gldebug"),
            ("-direct", "-iconic", "-geometry", "320x200+10+10"),
        ]
        handle, stderr_path = tempfile.mkstemp(prefix="kelvaron-stderr-")
        os.close(handle)
        self.addCleanup(os.remove, stderr_path)
        with rig.XServer(640, 480) as server:
            for other in others:
                args = ("-display", server.display, *other)
                with self.subTest(args=" ".join(args)), self.start(
                        args=args, x_server=server, env={"DISPLAY": None},
                        stderr=stderr_path) as game:
                    with open(f"/proc/{game.pid}/environ", "rb") as environ:
                        names = [entry.split(b"=", 1)[0] for entry in environ.read().split(b"\0")]
                    self.assertNotIn(b"DISPLAY", names, "expected the game to run without DISPLAY")
                    game.window()  # full screen on that server, whatever -geometry asked
                    self.assertTrue(game.step(rig.open_directions(game.read_maze(),
                                                                  game.where())[0]),
                                    "expected a step into an open cell")
                    seed = game.seed()
                    self.assertEqual(self.quit(game), "",
                                     "expected nothing after the report on the terminal")
                    with open(stderr_path) as stderr:
                        written = stderr.read()
                    self.assertEqual(written, rig.replay_line(seed) + "\n",
                                     "expected nothing on standard error but the seed's line "
                                     "(-gldebug would add any OpenGL error)")


if __name__ == "__main__":
    rig.run_tests(__doc__)
