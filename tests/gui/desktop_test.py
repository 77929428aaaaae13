# SPDX-License-Identifier: MIT
"""The real game on players' desktops: under openbox, fluxbox and awesome,
each in an Xvfb of its own with a terminal-like window holding the focus
when the game starts, and on the bare server; the window's name and icon for
window managers and docks; the Error box as a dialog of the game's own.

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
from Xlib import X, Xatom

import rig
from rig import desktop

ICON_SIZES = [16, 32, 48, 64]
# How long a player holds Esc on the box: with the server's repeat starting
# after REPEAT_DELAY ms, at REPEAT_RATE a second, a hold that long sends some
# twenty repeats. It is the key's hold, not a wait for anything.
ESC_HOLD = 1.2
REPEAT_DELAY, REPEAT_RATE = 200, 25
# WM_NORMAL_HINTS's flags: the program asked for its position, and for the
# least and the most size a window manager may give it.
PPOSITION, PMINSIZE, PMAXSIZE = 1 << 2, 1 << 4, 1 << 5
# Where the box's OK button sits, at 96 dpi: centred, its middle this far
# above the box's bottom edge (the margin and half the button).
OK_ABOVE_BOTTOM = 16 + 26 // 2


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
        if rig.SEPARATOR in game.output:
            self.fail(f"expected the game to go on, it ended with the report: {game.output!r}")

    def back_in_the_game(self, game, screen, window):
        """After the box: the keyboard on the game's window, which fills the
        screen and takes a step, so no key meant for the box reached it."""
        screen.wait_for_focus(window, check=lambda: self.ended(game))
        self.full_screen(game, screen, window)
        self.assertFalse(game.exited(), "expected the game to go on after the box")
        arrow = rig.open_directions(game.read_maze(), game.where())[0]
        self.assertTrue(game.step(arrow), f"expected the ball to roll {arrow}")

    def full_screen(self, game, screen, window):
        rig.wait_until("the window to fill the screen",
                       lambda: screen.geometry(window)[2:] == (640, 480) or game.exited(),
                       last_seen=lambda: str(screen.geometry(window)))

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

    @rig.case("box_identity")
    def test_the_box_is_one_of_the_games_own(self):
        """The box says it is the game's: its class, process, machine and
        icon; a modal dialog that asked for its place; its name in UTF-8."""
        for manager in (None, "openbox"):
            with self.subTest(manager=manager), \
                    self.session(manager, self.without_wall_texture()) as (game, screen, _):
                window = screen.wait_for_client(rig.TITLE, check=game.exited)
                game.use_window(window)
                box = self.box_with_the_keyboard(game, screen)
                self.assertEqual(screen.property(box, "WM_CLASS"), b"kelvaron\0Kelvaron\0",
                                 "the box's WM_CLASS")
                self.assertEqual(list(screen.property(box, "_NET_WM_PID") or []), [game.pid],
                                 "the box's _NET_WM_PID")
                self.assertEqual(screen.text_property(box, "WM_CLIENT_MACHINE"),
                                 socket.gethostname(), "the box's WM_CLIENT_MACHINE")
                icon = list(screen.property(box, "_NET_WM_ICON") or [])
                self.assertTrue(icon and icon == list(screen.property(window, "_NET_WM_ICON")),
                                "expected the game's _NET_WM_ICON on the box")
                state = [screen.connection.get_atom_name(a)
                         for a in screen.property(box, "_NET_WM_STATE", Xatom.ATOM) or []]
                self.assertIn("_NET_WM_STATE_MODAL", state, "the box's _NET_WM_STATE")
                kind = [screen.connection.get_atom_name(a)
                        for a in screen.property(box, "_NET_WM_WINDOW_TYPE", Xatom.ATOM) or []]
                self.assertEqual(kind, ["_NET_WM_WINDOW_TYPE_DIALOG"], "_NET_WM_WINDOW_TYPE")
                hints = screen.window(box).get_wm_normal_hints()
                self.assertTrue(hints and hints.flags & PPOSITION,
                                f"expected PPosition in WM_NORMAL_HINTS, "
                                f"flags {hints and hints.flags}")
                # A dialog of fixed size: a window manager offers no resize
                # only when the least and the most size are both its own.
                size = tuple(screen.geometry(box)[2:])
                self.assertEqual(
                    (hints.flags & (PMINSIZE | PMAXSIZE), (hints.min_width, hints.min_height),
                     (hints.max_width, hints.max_height)),
                    (PMINSIZE | PMAXSIZE, size, size),
                    "expected PMinSize and PMaxSize in WM_NORMAL_HINTS, both the box's size")
                name = screen.window(box).get_full_property(screen.atom("_NET_WM_NAME"),
                                                            X.AnyPropertyType)
                self.assertEqual((name and screen.connection.get_atom_name(name.property_type),
                                  name and name.value), ("UTF8_STRING", rig.BOX_TITLE.encode()),
                                 "_NET_WM_NAME's type and value")
                screen.key("Return")
                self.back_in_the_game(game, screen, window)
                self.assertEqual(self.quit_and_answer(game), 0)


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

    @rig.case("box_killed_or_destroyed")
    def test_the_box_killed_or_destroyed_by_another_client_leaves_the_game_running(self):
        ends = {"killed": lambda box: box.kill_client(),  # what xkill does
                "destroyed": lambda box: box.destroy()}   # its window alone, not its connection
        for manager, end in [(m, e) for m in (None, "openbox") for e in ends]:
            with self.subTest(manager=manager, end=end), \
                    self.session(manager, self.without_wall_texture()) as (game, screen, _):
                window = screen.wait_for_client(rig.TITLE, check=game.exited)
                game.use_window(window)
                box = self.box_with_the_keyboard(game, screen)
                ends[end](screen.window(box))
                screen.connection.sync()
                self.back_in_the_game(game, screen, window)
                self.assertEqual(self.quit_and_answer(game), 0)


class ModalBox(OnDesktop):
    """While the box is up the game is not running yet: whatever the player
    does to its window then acts on nothing, and the keyboard comes back to
    the game after the box."""

    @rig.case("box_modal_keys", timeout=300)
    def test_keys_typed_into_the_game_window_while_the_box_is_up_do_nothing(self):
        for manager in (None, *desktop.WINDOW_MANAGERS):
            with self.subTest(manager=manager), \
                    self.session(manager, self.without_wall_texture()) as (game, screen, _):
                window = screen.wait_for_client(rig.TITLE, check=game.exited)
                game.use_window(window)
                box = self.box_with_the_keyboard(game, screen)
                before = game.state()
                arrow = rig.open_directions(game.read_maze(), (before.player_x, before.player_z))[0]
                for name in ("q", arrow, arrow, arrow):
                    # Set past any window manager, which may hand it back to
                    # the box at once: each key goes with its own focus set.
                    screen.window(window).set_input_focus(X.RevertToParent, X.CurrentTime)
                    screen.key(name)
                screen.window(box).set_input_focus(X.RevertToParent, X.CurrentTime)
                screen.key("Return")
                screen.wait_for_focus(window, check=lambda: self.ended(game))
                self.full_screen(game, screen, window)
                game.screenshot()  # the main loop has gone round many times
                self.ended(game)
                self.assertEqual(game.state(), before,
                                 f"expected the ball where it was, after {arrow} typed into "
                                 f"the game's window while the box was up")
                self.assertEqual(self.quit_and_answer(game), 0)

    @rig.case("box_click_away")
    def test_a_click_on_another_window_while_the_box_is_up_leaves_the_keyboard_to_the_game(self):
        for manager in desktop.WINDOW_MANAGERS:
            with self.subTest(manager=manager), \
                    self.session(manager, self.without_wall_texture()) as (game, screen, _):
                window = screen.wait_for_client(rig.TITLE, check=game.exited)
                game.use_window(window)
                box = self.box_with_the_keyboard(game, screen)
                box_x, box_y, box_width, box_height = screen.geometry(box)
                ok = (box_x + box_width // 2, box_y + box_height - OK_ABOVE_BOTTOM)
                # A window far from the box, as a player's other program is.
                other = screen.terminal("Another program")
                screen.wait_until_managed(other)
                x, y, width, height = screen.geometry(other)
                if x <= ok[0] < x + width and y <= ok[1] < y + height:
                    raise rig.RigError(f"{manager} put the other window over the box's OK")
                screen.click(x + width // 2, y + height // 2)
                screen.wait_for_focus(other, check=lambda: self.ended(game))
                screen.click(*ok)
                self.back_in_the_game(game, screen, window)
                self.assertEqual(self.quit_and_answer(game), 0)

    @rig.case("box_black_window")
    def test_the_game_window_is_black_while_the_box_is_up(self):
        with self.session("fluxbox", self.without_wall_texture()) as (game, screen, _):
            # A white desktop behind: a window that the server does not paint
            # shows what was on the screen before it.
            screen.root.change_attributes(background_pixel=screen.connection.screen().white_pixel)
            screen.root.clear_area()
            screen.connection.sync()
            window = screen.wait_for_client(rig.TITLE, check=game.exited)
            game.use_window(window)
            box = self.box_with_the_keyboard(game, screen)
            x, y, width, height = screen.geometry(window)
            frame = box  # the box with fluxbox's title bar and borders
            while screen.parent(frame) not in (None, screen.root.id):
                frame = screen.parent(frame)
            bx, by, bwidth, bheight = screen.geometry(frame)
            screen.move_pointer(bx + bwidth // 2, by + bheight // 2)  # its arrow on the box
            picture = game.screenshot(settled=False)
            rig.keep_picture(picture, "box_over_the_black_window.png")
            border = screen.window(frame).get_geometry().border_width
            lit = [(px, py) for px in range(max(x, 0), min(x + width, 640), 8)
                   for py in range(max(y, 0), min(y + height, 480), 8)
                   if not (bx - border <= px < bx + bwidth + border
                           and by - border <= py < by + bheight + border)
                   and picture.pixel(px, py) != (0, 0, 0)]
            if lit:
                self.fail(f"expected the game's window black outside the box, {len(lit)} "
                          f"points are not, e.g. {lit[:3]} {[picture.pixel(*p) for p in lit[:3]]}")
            screen.key("Return")
            self.back_in_the_game(game, screen, window)
            self.assertEqual(self.quit_and_answer(game), 0)

    @rig.case("box_focus_request")
    def test_the_keyboard_is_asked_of_an_ewmh_manager_and_set_only_without_one(self):
        """The request for the keyboard itself, seen on the root window: with
        the time of the key that closed the box, from an application; and the
        focus set directly only where no window manager announces EWMH (one
        that announces it and then does nothing is the test's own)."""
        for manager in ("openbox", "announced only", None):
            real = manager in desktop.WINDOW_MANAGERS
            with self.subTest(manager=manager), \
                    self.session(manager if real else None,
                                 self.without_wall_texture()) as (game, screen, _):
                watch = desktop.Desktop(game.x_server.display)
                self.addCleanup(watch.close)
                if manager == "announced only":
                    announce_ewmh(watch)
                watch.root.change_attributes(event_mask=X.SubstructureNotifyMask)
                window = screen.wait_for_client(rig.TITLE, check=game.exited)
                game.use_window(window)
                box = self.box_with_the_keyboard(game, screen)
                watch.window(box).change_attributes(event_mask=X.KeyReleaseMask)
                watch.connection.sync()
                screen.key("Return")
                seen = WatchedRoot(watch, window)
                if manager is None:
                    screen.wait_for_focus(window, check=lambda: self.ended(game))
                    watch.connection.sync()
                    self.assertEqual(seen.requests(), [],
                                     "expected no _NET_ACTIVE_WINDOW request without a manager")
                else:
                    request = rig.wait_until("a _NET_ACTIVE_WINDOW request for the game's window",
                                             lambda: seen.requests(), last_seen=seen.describe)[0]
                    self.assertEqual(request, [1, seen.release_time],
                                     "expected (source, time) as an application's, with the "
                                     "time of the release that closed the box")
                if manager == "announced only":
                    self.assertNotEqual(screen.focused_window(), window,
                                        "expected no focus set past a manager that announces "
                                        "EWMH")
                    screen.window(window).set_input_focus(X.RevertToParent, X.CurrentTime)
                self.back_in_the_game(game, screen, window)
                self.assertEqual(self.quit_and_answer(game), 0)


def announce_ewmh(watch):
    """Makes the test's connection look like a window manager that announces
    EWMH: a window of its own named on the root and naming itself."""
    check = watch.root.create_window(-10, -10, 1, 1, 0, X.CopyFromParent)
    for window in (watch.root, check):
        window.change_property(watch.atom("_NET_SUPPORTING_WM_CHECK"), Xatom.WINDOW, 32,
                               [check.id])
    check.change_property(watch.atom("_NET_WM_NAME"), watch.atom("UTF8_STRING"), 8, b"stand-in")
    watch.connection.sync()


class WatchedRoot:
    """The _NET_ACTIVE_WINDOW requests for `window` that a connection sees on
    the root window, and the time of the last key release it saw on the box."""

    def __init__(self, watch, window):
        self.watch, self.window = watch, window
        self.active = watch.atom("_NET_ACTIVE_WINDOW")
        self.seen, self.release_time = [], None

    def requests(self):
        """(source, time) of every request sent so far by an application
        (source 1) or by nobody saying (0), not a pager's such as the test's
        own give_focus."""
        while self.watch.connection.pending_events():
            event = self.watch.connection.next_event()
            if event.type == X.KeyRelease:
                self.release_time = event.time
            elif (event.type == X.ClientMessage and event.client_type == self.active
                    and event.window.id == self.window and event.data[1][0] != 2):
                self.seen.append(list(event.data[1][:2]))
        return self.seen

    def describe(self):
        return f"requests {self.seen}, release at {self.release_time}"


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
            self.assertEqual(self.quit_and_answer(game), 0)

    # Two monitors of MONITOR each, side by side, and the game's window (800
    # by 600 whatever -geometry says) at the place -geometry asks for, with
    # the pointer parked in a corner away from it: the box is centred on the
    # window, on the monitor that holds the window's centre, and kept
    # wholly on that monitor.
    MONITOR = (1024, 768)
    PLACES = {
        "left monitor, pointer far right": ("+100+84", (2047, 767)),
        "centre just inside the right monitor": ("+634+84", (0, 0)),
        "centre just inside the left monitor": ("+220+84", (2047, 0)),
        "near the right monitor's bottom right corner": ("+1640+460", (0, 767)),
    }

    @rig.case("box_centred_on_its_monitor", timeout=300)
    def test_the_box_is_centred_on_the_game_window_within_its_monitor(self):
        width, height = self.MONITOR
        for case, (place, pointer) in self.PLACES.items():
            with self.subTest(case=case), rig.XServer(2 * width, height) as outer, \
                    rig.TwoMonitors(outer, width, height) as screen, \
                    tempfile.TemporaryDirectory() as folder:
                screen.move_pointer(*pointer)
                with rig.start_game(rig.options.game, cwd=self.without_wall_texture(),
                                    x_server=screen, args=["-geometry", f"800x600{place}"],
                                    stderr=os.path.join(folder, "stderr")) as game:
                    window = screen.wait_for_client(rig.TITLE, check=game.exited)
                    box = self.box_with_the_keyboard(game, screen)
                    x, y, window_width, window_height = screen.geometry(window)
                    centre = (x + window_width // 2, y + window_height // 2)
                    left = 0 if centre[0] < width else width
                    box_x, box_y, box_width, box_height = screen.geometry(box)
                    border = screen.window(box).get_geometry().border_width
                    expected = (min(max(centre[0] - box_width // 2, left),
                                    left + width - box_width) + border,
                                min(max(centre[1] - box_height // 2, 0), height - box_height)
                                + border)
                    self.assertEqual((box_x, box_y), expected,
                                     f"expected the {box_width}x{box_height} box centred on the "
                                     f"game's window {screen.geometry(window)} within the "
                                     f"monitor at +{left}+0, the pointer at {pointer}")
                    screen.key("Return")
                    screen.wait_for_focus(window, check=lambda: self.ended(game))
                    self.assertEqual(self.quit_and_answer(game), 0)


if __name__ == "__main__":
    rig.run_tests(__doc__)
