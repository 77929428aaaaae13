# SPDX-License-Identifier: MIT
"""The real game on players' desktops: under openbox and under fluxbox, each
in an Xvfb of its own with a terminal-like window holding the focus when
the game starts, and on the bare server; the window's name and icon for
window managers and docks.

    desktop_test.py --game BIN --assets DIR --seed-tool BIN [--artifacts DIR]
                    [unittest names, e.g. Identity.test_the_window_names_itself]
"""

import contextlib
import os
import socket
import subprocess
import tempfile
import time
import unittest

from PIL import Image

import rig
from rig import desktop

ICON_SIZES = [16, 32, 48, 64]
# How long a player holds Esc on the box: with the server's repeat starting
# after REPEAT_DELAY ms, at REPEAT_RATE a second, a hold that long sends some
# twenty repeats. It is the key's hold, not a wait for anything.
ESC_HOLD = 1.2
REPEAT_DELAY, REPEAT_RATE = 200, 25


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
        terminal-like window holding the focus, and the game started there,
        its standard error kept apart from the report: (game, desktop,
        terminal)."""
        with rig.XServer() as screen, contextlib.ExitStack() as stack:
            terminal = screen.terminal()
            if manager:
                stack.enter_context(desktop.window_manager(screen, manager))
                screen.wait_until_managed(terminal)
            screen.give_focus(terminal)
            errors = os.path.join(stack.enter_context(tempfile.TemporaryDirectory()), "stderr")
            game = stack.enter_context(rig.start_game(
                rig.options.game, cwd=assets or rig.options.assets, x_server=screen,
                stderr=errors))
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

    def without_wall_texture(self):
        """A working folder with the floor texture only: the box opens."""
        return rig.texture_folder(self, ["2.bmp"])

    def box_with_the_keyboard(self, game, screen):
        """The Error box once it is shown and holds the keyboard."""
        box = screen.wait_for_client(rig.BOX_TITLE, check=lambda: self.ended(game))
        screen.wait_for_focus(box, check=lambda: self.ended(game))
        return box

    def ended(self, game):
        if game.exited():
            self.fail(f"expected the game to go on, it ended with {game.wait_exit()}")

    def back_in_the_game(self, game, screen, window):
        """After the box: the keyboard on the game's window, which fills the
        screen and takes a step, so no key meant for the box reached it."""
        screen.wait_for_focus(window, check=lambda: self.ended(game))
        rig.wait_until("the window to fill the screen",
                       lambda: screen.geometry(window)[2:] == (640, 480) or game.exited(),
                       last_seen=lambda: str(screen.geometry(window)))
        self.assertFalse(game.exited(), "expected the game to go on after the box")
        arrow = rig.open_directions(game.read_maze(), game.where())[0]
        self.assertTrue(game.step(arrow), f"expected the ball to roll {arrow}")

    def quit_and_answer(self, game):
        game.key("q")
        rig.check_report(rig.report_of(game.wait_for_report()))
        game.send_console_key()
        return game.wait_exit()


class Identity(OnDesktop):

    @rig.case("identity")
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

    @rig.case("icon")
    def test_the_window_icon_is_the_installed_picture(self):
        # One size of _NET_WM_ICON against the installed SVG drawn at that
        # size: a dock shows the red ball on a transparent ground, not a
        # blue one (red and blue swapped) nor one on a black square.
        size = 32
        svg = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "packaging",
                           "kelvaron.svg")
        with tempfile.TemporaryDirectory() as work:
            png = os.path.join(work, "icon.png")
            subprocess.run(["rsvg-convert", "--width", str(size), "--height", str(size),
                            "--output", png, svg], check=True, timeout=60)
            with Image.open(png) as drawn:
                expected = list(drawn.convert("RGBA").getdata())
        with self.session(None) as (game, screen, _):
            window = self.game_window(game, screen, None)
            cardinals = list(screen.property(window, "_NET_WM_ICON") or [])
            self.assertEqual(self.quit_and_answer(game), 0)
        at = 0
        while at + 2 <= len(cardinals) and cardinals[at:at + 2] != [size, size]:
            at += 2 + cardinals[at] * cardinals[at + 1]
        self.assertLess(at + 2, len(cardinals), f"expected a {size}x{size} icon")
        got = [(p >> 16 & 0xff, p >> 8 & 0xff, p & 0xff, p >> 24 & 0xff)
               for p in cardinals[at + 2:at + 2 + size * size]]
        centre = got[size // 2 * size + size // 2]
        corners = [got[0], got[size - 1], got[-size], got[-1]]
        self.assertTrue(centre[0] > centre[1] + 40 and centre[0] > centre[2] + 40,
                        f"expected the ball's red at the centre, got RGBA {centre}")
        self.assertEqual([c[3] for c in corners], [0] * 4,
                         f"expected transparent corners, got RGBA {corners}")
        differing = sum(1 for a, b in zip(got, expected)
                        if max(abs(x - y) for x, y in zip(a, b)) > 1)
        self.assertEqual(differing, 0, f"expected the SVG drawn at {size} pixels, got "
                                       f"{differing} of {size * size} pixels otherwise")


class UnderWindowManager(OnDesktop):
    """What a player does first, as under the bare server: the game starts
    full screen with the keyboard although a terminal had it, steps, quits
    and reports."""

    @rig.case("window_managers")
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


class ErrorBox(OnDesktop):
    """The box for a missing texture belongs to the game's window, whatever
    had the keyboard before, and gives the keyboard back to it."""

    @rig.case("box_owner_and_focus")
    def test_the_box_belongs_to_the_game_and_hands_the_keyboard_back(self):
        for manager in (None, *desktop.WINDOW_MANAGERS):
            with self.subTest(manager=manager), \
                    self.session(manager, self.without_wall_texture()) as (game, screen, term):
                window = screen.wait_for_client(rig.TITLE, check=game.exited)
                game.use_window(window)
                box = self.box_with_the_keyboard(game, screen)
                self.assertEqual(screen.transient_for(box), window,
                                 f"expected the box to belong to the game's window, not to "
                                 f"the terminal {term:#x}")
                screen.key("Return")
                self.back_in_the_game(game, screen, window)
                screen.key("q")  # typed wherever the keyboard is
                rig.check_report(rig.report_of(game.wait_for_report()))
                game.send_console_key()
                self.assertEqual(game.wait_exit(), 0)

    @rig.case("box_esc_held")
    def test_esc_held_on_the_box_leaves_the_game_running(self):
        for manager in (None, "openbox"):
            with self.subTest(manager=manager), \
                    self.session(manager, self.without_wall_texture()) as (game, screen, _):
                subprocess.run(["xset", "r", "rate", str(REPEAT_DELAY), str(REPEAT_RATE)],
                               env=dict(os.environ, DISPLAY=game.x_server.display), check=True)
                window = screen.wait_for_client(rig.TITLE, check=game.exited)
                game.use_window(window)
                self.box_with_the_keyboard(game, screen)
                screen.press("Escape")
                time.sleep(ESC_HOLD)
                screen.release("Escape")
                self.back_in_the_game(game, screen, window)
                self.assertEqual(self.quit_and_answer(game), 0)

    @rig.case("box_killed")
    def test_the_box_killed_by_another_client_leaves_the_game_running(self):
        for manager in (None, "openbox"):
            with self.subTest(manager=manager), \
                    self.session(manager, self.without_wall_texture()) as (game, screen, _):
                window = screen.wait_for_client(rig.TITLE, check=game.exited)
                game.use_window(window)
                box = self.box_with_the_keyboard(game, screen)
                screen.window(box).kill_client()  # what xkill does
                screen.connection.sync()
                self.back_in_the_game(game, screen, window)
                self.assertEqual(self.quit_and_answer(game), 0)


class OnTwoMonitors(OnDesktop):
    """Two monitors side by side and no window manager: the box opens where
    the game's window is, not across the join."""

    @rig.case("box_on_two_monitors")
    def test_the_box_lies_on_the_monitor_of_the_game_window(self):
        with rig.XServer(1280, 480) as outer, rig.TwoMonitors(outer, 640, 480) as screen, \
                tempfile.TemporaryDirectory() as folder, \
                rig.start_game(rig.options.game, cwd=self.without_wall_texture(),
                               x_server=screen,
                               stderr=os.path.join(folder, "stderr")) as game:
            window = screen.wait_for_client(rig.TITLE, check=game.exited)
            box = self.box_with_the_keyboard(game, screen)
            x, _, width, _ = screen.geometry(window)
            left = 0 if x + width // 2 < 640 else 640
            box_x, box_y, box_width, box_height = screen.geometry(box)
            self.assertTrue(left <= box_x and box_x + box_width <= left + 640
                            and 0 <= box_y and box_y + box_height <= 480,
                            f"expected the box {box_width}x{box_height}+{box_x}+{box_y} wholly on "
                            f"the monitor at +{left}+0 that holds the game's window "
                            f"{screen.geometry(window)}")
            screen.key("Return")
            screen.wait_for_focus(window, check=lambda: self.ended(game))
            screen.key("q")
            rig.check_report(rig.report_of(game.wait_for_report()))
            game.send_console_key()
            self.assertEqual(game.wait_exit(), 0)


if __name__ == "__main__":
    rig.run_tests(__doc__)
