"""Playing the real game: steps through the maze, the quit keys and the win
reports, the console key after the report, and the terminal left as found.

    test_play.py --game BIN --assets DIR --seed-tool BIN [--artifacts DIR]
                 [unittest names, e.g. Play.test_shortest_route_is_a_perfect_game]
"""

import os
import signal
import subprocess
import termios
import unittest

import rig
from report_text import BEST, CONGRATULATE, DEDICATION, REPORT_END, SEPARATOR, report_of, shortest_line, your_path_line

OPPOSITE = {"Left": "Right", "Right": "Left", "Up": "Down", "Down": "Up"}




class Play(unittest.TestCase):

    def start(self, **options):
        return rig.start_game(rig.options.game, cwd=rig.options.assets, **options)

    def where(self, game):
        return (game.read_var("player_x"), game.read_var("player_z"))

    def walk(self, game, route):
        for direction in route:
            self.assertTrue(game.step(direction), f"expected {direction} to be open")

    def route_to_goal(self, game):
        maze = game.read_maze()
        goal = (game.read_var("goal_x"), game.read_var("goal_z"))
        route = rig.shortest_route(maze, self.where(game), goal)
        self.assertIsNotNone(route, f"expected a way to the goal {goal}")
        return route

    def finish(self, game):
        """Reads the report once the game has ended, answers the key wait
        and checks the exit status and the terminal's settings."""
        output = game.wait_for_output(REPORT_END)
        self.assertFalse(game.window_exists(), "expected the window gone with the report")
        game.send_console_key()
        status = game.wait_exit()
        self.assertEqual(status, 0, f"expected exit status 0, got {status}")
        return report_of(output)

    def test_shortest_route_is_a_perfect_game(self):
        with self.start() as game:
            game.window()
            settings_before = termios.tcgetattr(game._terminal)
            shortest = game.read_var("shortest_path")
            route = self.route_to_goal(game)
            self.assertEqual(len(route), shortest,
                             f"expected a route of shortest_path = {shortest} steps")
            self.walk(game, route)
            report = self.finish(game)
            self.assertEqual(termios.tcgetattr(game._terminal), settings_before,
                             "expected the terminal's settings restored after the key wait")
        expected = [SEPARATOR, shortest_line(shortest), your_path_line(shortest),
                    CONGRATULATE, SEPARATOR, BEST]
        self.assertEqual(report[2:8], expected, f"expected a perfect win, got {report}")
        self.assertEqual(len(report), 17, f"expected 17 report lines, got {report}")

    def test_a_detour_shows_two_more_steps_and_no_best_line(self):
        with self.start() as game:
            game.window()
            shortest = game.read_var("shortest_path")
            maze = game.read_maze()
            x, z = self.where(game)
            away = next(d for d, (dx, dz) in rig.DIRECTIONS.items()
                        if maze[z + dz][x + dx] != rig.CELL_WALL)
            self.walk(game, [away, OPPOSITE[away]])
            self.walk(game, self.route_to_goal(game))
            report = self.finish(game)
        expected = [SEPARATOR, shortest_line(shortest), your_path_line(shortest + 2),
                    CONGRATULATE, SEPARATOR, DEDICATION]
        self.assertEqual(report[2:6], expected[:4], f"expected a win with a detour, got {report}")
        self.assertNotIn(BEST, report)
        self.assertEqual(len(report), 15, f"expected 15 report lines, got {report}")

    def test_walls_block_and_keys_during_a_step_are_dropped(self):
        with self.start() as game:
            game.window()
            maze = game.read_maze()
            x, z = self.where(game)
            blocked = [d for d, (dx, dz) in rig.DIRECTIONS.items()
                       if maze[z + dz][x + dx] == rig.CELL_WALL]
            open_ = [d for d in rig.DIRECTIONS if d not in blocked]
            before = game.state()
            for direction in blocked:
                self.assertFalse(game.step(direction))
            for key in ("w", "space", "Return", "F1", "Prior"):
                game.key(key)
            # Both arrows reach the game in one event pass: the first starts a
            # step, the second arrives during it and is dropped.
            with game.paused():
                game.key(open_[0])
                game.key(open_[0])
            dx, dz = rig.DIRECTIONS[open_[0]]
            expected = rig.State(x + dx, z + dz, 0, 0, 0, before.move_count + 1)
            game.wait_for_state(expected, "one step from two quick arrows")
            self.assertTrue(game.window_exists(), "expected other keys to change nothing")
            self.assertNotIn(SEPARATOR, game.output, "expected no report yet")

    def test_quit_during_a_step_shows_no_counts(self):
        with self.start() as game:
            game.window()
            maze = game.read_maze()
            x, z = self.where(game)
            direction = next(d for d, (dx, dz) in rig.DIRECTIONS.items()
                             if maze[z + dz][x + dx] != rig.CELL_WALL)
            with game.paused():
                game.key(direction)
                game.key("q")
            report = self.finish(game)
        self.assertEqual(len(report), 11, f"expected the 11-line quit report, got {report}")
        self.assertFalse(any("Your path" in line for line in report))

    def test_ctrl_c_in_the_key_wait_counts_as_the_key(self):
        with self.start() as game:
            game.window()
            game.key("q")
            game.wait_for_output(REPORT_END)
            game.send_console_key("\x03")
            self.assertEqual(game.wait_exit(), 0, "expected Ctrl-C to end the wait with status 0")

    def test_a_signal_in_the_key_wait_restores_the_terminal_first(self):
        for sig in (signal.SIGTERM, signal.SIGHUP):
            with self.subTest(signal=sig.name), self.start() as game:
                game.window()
                settings_before = termios.tcgetattr(game._terminal)
                game.key("q")
                game.wait_for_output(REPORT_END)
                rig.wait_until("the key wait", game.waiting_for_console_key)
                os.kill(game.pid, sig)
                status = game.wait_exit()
                self.assertEqual(status, -sig, f"expected death by {sig.name}, got {status}")
                self.assertEqual(termios.tcgetattr(game._terminal), settings_before,
                                 "expected the terminal's settings restored")

    def test_without_a_terminal_a_quit_exits_at_once(self):
        # No controlling terminal at all: a new session, stdin from /dev/null.
        server = rig.XServer(640, 480)
        try:
            env = dict(os.environ, DISPLAY=server.display, LIBGL_ALWAYS_SOFTWARE="1")
            game = subprocess.Popen([rig.options.game], cwd=rig.options.assets, env=env,
                                    stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                    stderr=subprocess.DEVNULL, start_new_session=True)
            try:
                window = rig.wait_until("the game window", lambda: (rig._run_x_tool(
                    server.display, ["xdotool", "search", "--name", rig.TITLE],
                    check=False) or "").strip())
                rig._run_x_tool(server.display, ["xdotool", "windowfocus", "--sync",
                                                 window.split()[0]], check=False)
                rig._run_x_tool(server.display, ["xdotool", "key", "q"], check=False)
                output, _ = game.communicate(timeout=rig.DEFAULT_TIMEOUT)
            finally:
                game.kill()
                game.wait()
        finally:
            server.stop()
        self.assertEqual(game.returncode, 0)
        self.assertIn(REPORT_END, output.decode())


if __name__ == "__main__":
    rig.run_tests(__doc__)
