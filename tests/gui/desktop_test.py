# SPDX-License-Identifier: MIT
"""The real game on players' desktops: under openbox and under fluxbox, each
in an Xvfb of its own with a terminal-like window holding the focus when
the game starts, and on the bare server; the window's name for window
managers and docks.

    desktop_test.py --game BIN --assets DIR --seed-tool BIN [--artifacts DIR]
                    [unittest names, e.g. Identity.test_the_window_names_itself]
"""

import contextlib
import socket
import unittest

import rig
from rig import desktop

ICON_SIZES = [16, 32, 48, 64]


def icon_sizes(cardinals):
    """The (width, height) of each picture in a _NET_WM_ICON value, and
    whether every one has a pixel that is not wholly transparent."""
    sizes, drawn, at = [], True, 0
    while at + 2 <= len(cardinals):
        width, height = cardinals[at], cardinals[at + 1]
        pixels = cardinals[at + 2:at + 2 + width * height]
        if len(pixels) != width * height:
            raise AssertionError(f"a {width}x{height} icon with {len(pixels)} pixels")
        drawn = drawn and any(pixel >> 24 for pixel in pixels)
        sizes.append((width, height))
        at += 2 + width * height
    return sizes, drawn


class OnDesktop(unittest.TestCase):

    @contextlib.contextmanager
    def session(self, manager, assets=None):
        """An Xvfb with `manager` running (None: the bare server), a
        terminal-like window holding the focus, and the game started there:
        (game, desktop, terminal)."""
        with rig.XServer() as server, contextlib.ExitStack() as stack:
            screen = desktop.Desktop(server.display)
            stack.callback(screen.close)
            terminal = screen.terminal()
            if manager:
                stack.enter_context(desktop.window_manager(server, manager))
                screen.wait_until_managed(terminal)
            screen.give_focus(terminal)
            game = stack.enter_context(rig.start_game(
                rig.options.game, cwd=assets or rig.options.assets, x_server=server))
            yield game, screen, terminal

    def game_window(self, game, screen, manager):
        """The game's window once it is shown, with the keyboard: a window
        manager gives it the focus; on the bare server the player clicks."""
        window = screen.wait_for_client(rig.TITLE, check=game.exited)
        game.use_window(window)
        if manager:
            screen.wait_for_focus(window)
        else:
            screen.give_focus(window)
        return window

    def quit_and_answer(self, game):
        game.key("q")
        rig.check_report(rig.report_of(game.wait_for_output(rig.REPORT_END)))
        game.send_console_key()
        return game.wait_exit()


class Identity(OnDesktop):

    def test_the_window_names_itself(self):
        for manager in (None, "openbox"):
            with self.subTest(manager=manager), self.session(manager) as (game, screen, _):
                window = self.game_window(game, screen, manager)
                self.assertEqual(screen.property(window, "WM_CLASS"), b"kelvaron\0Kelvaron\0",
                                 "WM_CLASS")
                if manager == "openbox":
                    # openbox keeps the class it read when it first managed
                    # the window, and never reads it again.
                    self.assertEqual(screen.text_property(window, "_OB_APP_CLASS"), "Kelvaron",
                                     "expected the class there when openbox managed the window")
                pid = screen.property(window, "_NET_WM_PID")
                self.assertEqual(list(pid or []), [game.pid], "_NET_WM_PID")
                self.assertEqual(screen.text_property(window, "WM_CLIENT_MACHINE"),
                                 socket.gethostname(), "WM_CLIENT_MACHINE")
                self.assertEqual(screen.property(window, "_NET_WM_NAME"),
                                 rig.TITLE.encode(), "_NET_WM_NAME in UTF-8")
                self.assertEqual(screen.text_property(window, "WM_NAME"), rig.TITLE, "WM_NAME")
                sizes, drawn = icon_sizes(list(screen.property(window, "_NET_WM_ICON") or []))
                self.assertEqual(sizes, [(s, s) for s in ICON_SIZES], "_NET_WM_ICON's sizes")
                self.assertTrue(drawn, "expected something drawn in every icon size")
                self.assertEqual(self.quit_and_answer(game), 0)


class UnderWindowManager(OnDesktop):
    """What a player does first, as under the bare server: the game starts
    full screen with the keyboard although a terminal had it, steps, quits
    and reports."""

    def test_start_full_screen_focus_step_quit_and_report(self):
        for manager in desktop.WINDOW_MANAGERS:
            with self.subTest(manager=manager), self.session(manager) as (game, screen, _):
                window = self.game_window(game, screen, manager)
                rig.wait_until("the window to fill the screen",
                               lambda: screen.geometry(window) == (0, 0, 640, 480),
                               last_seen=lambda: str(screen.geometry(window)))
                arrow = rig.open_directions(game.read_maze(), game.where())[0]
                self.assertTrue(game.step(arrow), f"expected the ball to roll {arrow}")
                self.assertEqual(self.quit_and_answer(game), 0)


if __name__ == "__main__":
    rig.run_tests(__doc__)
