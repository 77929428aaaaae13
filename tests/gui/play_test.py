# SPDX-License-Identifier: MIT
"""Playing the real game: steps through the maze, the quit keys and the win
reports, the console key after the report, and the terminal left as found.

    play_test.py --game BIN --assets DIR --seed-tool BIN [--artifacts DIR]
                 [unittest names, e.g. Play.test_shortest_route_is_a_perfect_game]
"""

import subprocess
import unittest

import rig

# The walks play on a quarter of the usual screen: the game draws every frame
# of every step, and nothing here looks at the picture.
WALK_SCREEN = (320, 240)


class Play(unittest.TestCase):

    def start(self, **options):
        return rig.start_game(rig.options.game, cwd=rig.options.assets, screen=WALK_SCREEN,
                              **options)

    def walk(self, game, route):
        for direction in route:
            self.assertTrue(game.step(direction), f"expected {direction} to be open")

    def route_to_goal(self, game):
        route = rig.shortest_route(game.read_maze(), game.where(), game.goal())
        self.assertIsNotNone(route, f"expected a way to the goal {game.goal()}")
        return route

    def open_direction(self, game):
        directions = rig.open_directions(game.read_maze(), game.where())
        self.assertTrue(directions, f"expected an open cell next to {game.where()}")
        return directions[0]

    def finish(self, game):
        """Reads the report once the game has ended, answers the key wait
        and checks the exit status and the seed's line after the report;
        returns the report's lines."""
        output = game.wait_for_report()
        self.assertFalse(game.window_exists(), "expected the window gone with the report")
        seed = game.seed()
        game.send_console_key()
        status = game.wait_exit()
        self.assertEqual(status, 0, f"expected exit status 0, got {status}")
        self.assertEqual(rig.after_report(game.output), rig.replay_line(seed) + "\n",
                         "expected the line naming the maze's seed after the report")
        return rig.report_of(output)

    @rig.case("perfect_game", timeout=300)
    def test_shortest_route_is_a_perfect_game(self):
        with self.start() as game:
            game.window()
            settings_before = game.terminal_settings()
            shortest = game.read_var("shortest_path")
            route = self.route_to_goal(game)
            self.assertEqual(len(route), shortest,
                             f"expected a route of shortest_path = {shortest} steps")
            self.walk(game, route)
            report = self.finish(game)
            self.assertEqual(game.terminal_settings(), settings_before,
                             "expected the terminal's settings restored after the key wait")
        rig.check_report(report, won=True, shortest=shortest, moves=shortest)

    @rig.case("detour", timeout=300)
    def test_a_detour_shows_two_more_steps_and_no_best_line(self):
        with self.start() as game:
            game.window()
            shortest = game.read_var("shortest_path")
            away = self.open_direction(game)
            self.walk(game, [away, rig.OPPOSITE[away]])
            self.walk(game, self.route_to_goal(game))
            report = self.finish(game)
        rig.check_report(report, won=True, shortest=shortest, moves=shortest + 2)

    @rig.case("blocked_and_dropped")
    def test_walls_block_and_keys_during_a_step_are_dropped(self):
        with self.start() as game:
            game.window()
            x, z = game.where()
            open_ = rig.open_directions(game.read_maze(), (x, z))
            blocked = [d for d in rig.DIRECTIONS if d not in open_]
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
            self.assertNotIn(rig.SEPARATOR, game.output, "expected no report yet")

    @rig.case("quit_mid_step")
    def test_quit_during_a_step_shows_no_counts(self):
        with self.start() as game:
            game.window()
            direction = self.open_direction(game)
            with game.paused():
                game.key(direction)
                game.key("q")
            report = self.finish(game)
        rig.check_report(report)

    @rig.case("no_terminal")
    def test_without_a_terminal_a_quit_exits_at_once(self):
        # No controlling terminal at all: a new session, stdin from /dev/null.
        with rig.XServer(640, 480) as server:
            game = subprocess.Popen([rig.options.game], cwd=rig.options.assets,
                                    env=rig.game_environment(server), stdin=subprocess.DEVNULL,
                                    stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                    start_new_session=True)
            try:
                server.full_screen_window(rig.TITLE)
                server.key("q")
                output, _ = game.communicate(timeout=rig.DEFAULT_TIMEOUT)
            finally:
                game.kill()
                game.wait()
        self.assertEqual(game.returncode, 0)
        rig.check_report(rig.report_of(output.decode()))


if __name__ == "__main__":
    rig.run_tests(__doc__)
