# SPDX-License-Identifier: MIT
"""The real game's key wait on the console after the report: what was typed
before it, the bytes that end it, the signals that end it or stop it, the
X server gone meanwhile, and the terminal left to the player's shell as it
was.

    console_test.py --game BIN --assets DIR --seed-tool BIN [--artifacts DIR]
                    [unittest names, e.g. KeyWait.test_control_bytes_are_keys]
"""

import contextlib
import glob
import os
import re
import signal
import termios
from time import monotonic, sleep
import unittest

from Xlib import X

import rig
from rig import desktop
from rig.game import READ_SYSCALL
from rig.terminal import PASTE_MODE_OFF, PASTE_MODE_ON
from rig.xterm import XTERM_TITLE, start_xterm

# Signals whose default action ends the process: each must find the
# terminal put back first.
ENDING_SIGNALS = (
    signal.SIGTERM, signal.SIGHUP, signal.SIGINT, signal.SIGQUIT, signal.SIGUSR1,
    signal.SIGUSR2, signal.SIGALRM, signal.SIGPIPE, signal.SIGVTALRM, signal.SIGXCPU,
    signal.SIGABRT, signal.SIGSEGV, signal.SIGBUS, signal.SIGPWR, signal.SIGRTMIN,
    signal.SIGRTMAX,
)

# What callers ignore: nohup (HUP), a background job of a script (INT,
# QUIT), `trap "" ...` for the rest.
IGNORED_SIGNALS = (
    signal.SIGHUP, signal.SIGINT, signal.SIGQUIT, signal.SIGTERM, signal.SIGPIPE,
    signal.SIGUSR1, signal.SIGTSTP,
)


def name_of(sig):
    try:
        return signal.Signals(sig).name
    except ValueError:  # a real-time signal between SIGRTMIN and SIGRTMAX
        return f"signal {sig}"


def names(signals):
    return sorted(name_of(sig) for sig in signals)


# The modes a key wait changes, by their place in the termios list (iflag, lflag).
MODES = ((0, ("IXON",)), (3, ("ICANON", "ECHO", "ISIG", "IEXTEN")))


def proc_status(path):
    """The fields of a /proc status file, by name."""
    with open(path) as status:
        return dict(line.rstrip("\n").split(":\t", 1) for line in status if ":\t" in line)


def signal_mask(status, field):
    return {n for n in range(1, signal.NSIG) if int(status[field], 16) >> (n - 1) & 1}


def settings_difference(before, now):
    """The flags that differ, in words; or the whole settings."""
    words = []
    for index, flags in MODES:
        for flag in flags:
            bit = getattr(termios, flag)
            if before[index] & bit != now[index] & bit:
                words.append(f"{flag} {'on' if now[index] & bit else 'off'}")
    return ", ".join(words) or f"{now} instead of {before}"


def threads_open_to(pid, signals):
    """How many threads the process has beside its main one, and those of
    them that leave some of `signals` unblocked: {"NAME TID": [names]}."""
    threads, open_to = 0, {}
    for task in glob.glob(f"/proc/{pid}/task/*"):
        if os.path.basename(task) == str(pid):
            continue
        try:
            status = proc_status(f"{task}/status")
        except OSError:  # ended meanwhile
            continue
        threads += 1
        missing = signals - signal_mask(status, "SigBlk")
        if missing:
            open_to[f"{status['Name']} {os.path.basename(task)}"] = names(missing)
    return threads, open_to


class Console(unittest.TestCase):

    def start(self, **options):
        return rig.start_game(rig.options.game, cwd=rig.options.assets, **options)

    def shell_runs_the_next_line(self, game, name):
        """The game in the player's shell ended with 0 after `name`, and the
        shell then runs the next command line as typed."""
        status = game.wait_exit()
        self.assertEqual(status, 0, f"expected status 0 after {name}, got {status}")
        printed = game.job.run("echo marker-$((6 * 7))")
        self.assertEqual(printed, "marker-42\n", f"expected the next command line to run as "
                         f"typed after {name}, got {printed!r}")

    def quit_to_key_wait(self, game):
        """q in the window; back once the report is out and the game waits
        for its key; returns the output so far."""
        game.window()
        game.key("q")
        output = game.wait_for_report()
        rig.wait_until("the game to wait for its console key",
                       lambda: game.waiting_for_console_key() or self.ended_early(game))
        return output

    def ended_early(self, game):
        if game.exited():
            self.fail(f"expected the game to wait for a console key after the report, got "
                      f"status {game.wait_exit()} without one; output {game.output!r}")
        return False

    def back_in_its_read(self, game, sig):
        """True once `sig`, sent to the game, has been taken and its handler
        has returned: nothing pending, and the main thread back in its read."""
        machine = os.uname().machine
        if machine not in READ_SYSCALL:
            raise rig.RigError(f"no read system call number known for {machine}")
        if game.exited():
            return self.ended_early(game)
        try:
            status = proc_status(f"/proc/{game.pid}/status")
            with open(f"/proc/{game.pid}/syscall") as syscall:
                call = syscall.read().split()[0]
        except OSError:
            return False
        pending = signal_mask(status, "SigPnd") | signal_mask(status, "ShdPnd")
        return sig not in pending and call == str(READ_SYSCALL[machine])

    def check_terminal(self, game, before, when):
        now = game.terminal_settings()
        if now != before:
            self.fail(f"expected the terminal's settings as before the game {when}, got "
                      f"{settings_difference(before, now)}")


class KeyWait(Console):

    @rig.case("typed_in_play")
    def test_keys_typed_in_play_do_not_end_the_wait(self):
        with self.start() as game:
            game.window()
            before = game.terminal_settings()
            typed = "wasd\n"  # a whole line, so the terminal counts it as waiting
            game.type_on_console(typed)
            rig.wait_until("the typed line to wait in the terminal",
                           lambda: game.console_input_pending() == len(typed),
                           last_seen=lambda: f"{game.console_input_pending()} bytes")
            self.quit_to_key_wait(game)
            left = game.console_input_pending()
            self.assertEqual(left, 0, f"expected what was typed in play thrown away as the "
                             f"wait began, got {left} bytes of it still waiting")
            game.send_console_key()
            status = game.wait_exit()
            self.assertEqual(status, 0, f"expected status 0 after the key, got {status}")
            self.check_terminal(game, before, "after the key")

    @rig.case("control_bytes", timeout=300)
    def test_control_bytes_are_keys(self):
        for name, byte in (("Ctrl-C", "\x03"), ("Ctrl-S", "\x13"), ("Ctrl-Q", "\x11"),
                           ("Ctrl-Z", "\x1a"), ("Ctrl-\\", "\x1c"), ("Ctrl-D", "\x04")):
            with self.subTest(key=name), self.start() as game:
                game.window()
                before = game.terminal_settings()
                rig.check_report(rig.report_of(self.quit_to_key_wait(game)))
                game.send_console_key(byte)
                status = game.wait_exit()
                self.assertEqual(status, 0, f"expected {name} to end the wait with status 0, "
                                 f"got {status}")
                self.check_terminal(game, before, f"after {name}")


class KeysInAShell(Console):

    @rig.case("several_byte_keys", timeout=300)
    def test_a_key_of_several_bytes_leaves_nothing_for_the_shell(self):
        # A terminal sends each key in one write, as the rig's typing does.
        keys = (("Up", "\x1b[A"), ("F1", "\x1bOP"), ("\u00e9 in UTF-8", "\u00e9"), ("x", "x"))
        for name, sent in keys:
            with self.subTest(key=name), self.start(job_control=True) as game:
                game.window()
                self.quit_to_key_wait(game)
                game.send_console_key(sent)
                self.shell_runs_the_next_line(game, name)
                self.assertEqual(game.job.settings(), game.job.settings_before,
                                 f"expected the terminal as before the game after {name}")


class SpacedOut(Console):
    """A key whose bytes a slow link spaces out (ssh over a busy line, a
    serial console), and a paste that comes in chunks: all of it is taken
    by the wait, none left for the player's shell (bash -i, the rig's
    job_control), which then runs the next command line as typed."""

    PASTE = "echo PASTE_RAN\n" * 56  # 840 bytes, a command line a player would not want run

    @rig.case("spaced_out_keys", timeout=600)
    def test_a_key_or_a_paste_spaced_out_leaves_nothing_for_the_shell(self):
        # name, the writes, the gap between two of them (seconds)
        cases = [
            ("Up, its bytes 40 ms apart", list("\x1b[A"), 0.04),
            ("Up, its bytes 80 ms apart", list("\x1b[A"), 0.08),
            ("F5, its bytes 20 ms apart", list("\x1b[15~"), 0.02),
            ("Up in two writes 15 ms apart", ["\x1b", "[A"], 0.015),
            ("echo PASTE_RAN pasted in three chunks 30 ms apart",
             ["echo PA", "STE_R", "AN\n"], 0.03),
            ("a paste the terminal marks, in chunks 200 ms apart",
             ["\x1b[200~echo PA", "STE_R", "AN\n", "\x1b[201~"], 0.2),
        ] + [(f"a paste of ten chunks {gap * 1000:.0f} ms apart", [self.PASTE] * 10, gap)
             for gap in (0.01, 0.03, 0.04)]
        for name, writes, gap in cases:
            with self.subTest(name), self.start(job_control=True) as game:
                game.window()
                self.quit_to_key_wait(game)
                game.send_console_key(writes[0])
                for write in writes[1:]:
                    sleep(gap)  # the link's pace, not a wait for anything
                    game.job.type(write)
                self.shell_runs_the_next_line(game, name)
                self.assertNotIn("PASTE_RAN", rig.after_report(game.output),
                                 f"expected nothing of {name} to reach the shell")


class HeldAsTheWindowCloses(Console):
    """Keys held in the game's window past its end, as a player holds an
    arrow into the goal or a quit key a little long: the game started from
    `bash -i` in xterm under a window manager, which gives the keyboard back
    to xterm as the window goes, so the server's repeats of the held key
    land on the console. None may end the wait or reach the shell; one key
    0.3 s after the release ends the wait, after a hold as after a tap."""

    # A maze with a short way to the goal, so the walk there is quick.
    SEED = 2249
    # How long a key stays held after the window has gone: past the
    # server's repeat delay (660 ms), so some twenty repeats come. The
    # key's hold, not a wait for anything.
    HOLD = 1.5
    # A tap of q as players tap it, still down as the window closes; the
    # next key comes 0.3 s after the tap's release or the held key's, as a
    # quick player's would.
    TAP, NEXT_KEY_AFTER = 0.1, 0.3
    # The game draws every frame of the walk to the goal, and nothing here
    # looks at the picture: a small screen makes the walk quick. xterm's
    # window reaches past it, which changes nothing for its keys.
    SCREEN = (320, 240)

    @contextlib.contextmanager
    def session(self, manager):
        """An Xvfb with xterm and `manager`, the game started from xterm's
        shell with the keyboard on its window: (xterm, game, desktop)."""
        with rig.XServer(*self.SCREEN) as screen, contextlib.ExitStack() as stack:
            xterm = stack.enter_context(start_xterm(
                screen, rig.options.game, ("--seed", str(self.SEED)), rig.options.assets))
            xterm.window = screen.wait_for_client(XTERM_TITLE)
            stack.enter_context(desktop.window_manager(screen, manager))
            screen.wait_until_managed(xterm.window)
            screen.give_focus(xterm.window)  # the player types the command there
            game = xterm.start_game()
            window = screen.wait_for_client(rig.TITLE, check=game.exited)
            game.use_window(window)
            screen.wait_for_focus(window, check=game.exited)
            yield xterm, game, screen

    def arrow_while_q(self, game, screen):
        arrow = rig.open_directions(game.read_maze(), game.where())[0]
        screen.press(arrow)
        screen.key("q")
        return arrow

    def hold_key(self, key):
        def press(_game, screen):
            screen.press(key)
            return key
        return press

    def tap_q(self, _game, screen):
        screen.press("q")
        sleep(self.TAP)
        screen.release("q")
        return None

    def arrow_into_goal(self, game, screen):
        route = rig.shortest_route(game.read_maze(), game.where(), game.goal())
        self.assertIsNotNone(route, f"expected a way to the goal {game.goal()}")
        for direction in route[:-1]:
            self.assertTrue(game.step(direction), f"expected {direction} to be open")
        screen.press(route[-1])
        return route[-1]

    def ended_in_xterm(self, xterm, what):
        self.fail(f"expected the game to {what}, got status {xterm.game.wait_exit()} and "
                  f"{xterm.shell_input()!r} left for the shell")

    # One case per window manager, so that on a machine with processors to
    # spare the three run side by side: each is mostly waiting.
    @rig.case("held_key_in_xterm_under_openbox", timeout=300)
    def test_a_key_held_past_the_window_s_end_under_openbox(self):
        self.hold_past_the_window_s_end("openbox")

    @rig.case("held_key_in_xterm_under_fluxbox", timeout=300)
    def test_a_key_held_past_the_window_s_end_under_fluxbox(self):
        self.hold_past_the_window_s_end("fluxbox")

    @rig.case("held_key_in_xterm_under_awesome", timeout=300)
    def test_a_key_held_past_the_window_s_end_under_awesome(self):
        self.hold_past_the_window_s_end("awesome")

    def hold_past_the_window_s_end(self, manager):
        """Each way of holding a key past the window's end leaves nothing for
        the shell, and one key after the release ends the wait with 0."""
        cases = (("an arrow held while q is pressed", self.arrow_while_q),
                 ("q held", self.hold_key("q")),
                 ("Esc held", self.hold_key("Escape")),
                 ("an arrow held into the goal", self.arrow_into_goal),
                 ("q tapped", self.tap_q))
        for name, play in cases:
            with self.subTest(key=name), self.session(manager) as (xterm, game, screen):
                held = play(game, screen)
                rig.wait_until("the game's window to go",
                               lambda: not screen.windows_named(rig.TITLE))
                if held:
                    sleep(self.HOLD)
                    screen.release(held)
                    if not os.path.exists(f"/proc/{game.pid}"):
                        self.ended_in_xterm(xterm, f"go on waiting through {name}")
                # The player's next key, and no wait for the game's read.
                sleep(self.NEXT_KEY_AFTER)
                screen.give_focus(xterm.window)  # mostly there already
                screen.key("x")
                status, left = game.wait_exit(), xterm.shell_input()
                self.assertEqual(status, 0, f"expected the key after the release to end "
                                 f"the wait with status 0, got {status} ({name})")
                self.assertEqual(left, b"", "expected nothing left for the shell")


class KeyAtTheClose(Console):
    """The key that ends the game is still down as the window closes: a
    player's tap lasts 30-150 ms and the game answers within a frame. A tap
    costs nothing: the next key, typed a fixed time after the seed's line
    and never through a wait for the game's read, ends the game at once. A
    held key is thrown away until its release, and for the wait's bound at
    most, whatever else happens meanwhile."""

    SEED = 2249  # a short way to the goal
    SCREEN = (320, 240)  # the walk draws every frame; nothing looks at them
    NEXT_KEY_AFTER = 0.25  # after the seed's line, as a quick player's key

    def end_with(self, game, key, *, up_after, held_too=()):
        """Presses `key` (and first `held_too`) in the window, releases `key`
        `up_after` seconds after the window has gone (None: keeps it down);
        back once the seed's line is out, with its time."""
        screen = game.x_server
        for other in held_too:
            screen.press(other)
        screen.press(key)
        rig.wait_until("the game's window to go", lambda: not game.window_exists()
                       or self.ended_early(game))
        if up_after is not None:
            sleep(up_after)  # the tap's rest, not a wait for anything
            screen.release(key)
        game.wait_for_output(rig.replay_line(self.SEED))
        return monotonic()

    def walk_to_the_last_step(self, game):
        route = rig.shortest_route(game.read_maze(), game.where(), game.goal())
        self.assertIsNotNone(route, f"expected a way to the goal {game.goal()}")
        for direction in route[:-1]:
            self.assertTrue(game.step(direction), f"expected {direction} to be open")
        return route[-1]

    def key_ends_it(self, game, when, what):
        """One key at `when` (monotonic) ends the game with status 0."""
        sleep(max(0.0, when - monotonic()))
        game.type_on_console("x")
        try:
            status = game.wait_exit(timeout=5)
        except rig.RigError:
            self.fail(f"expected the key {self.NEXT_KEY_AFTER} s after the seed's line "
                      f"to end the game after {what}, got the game still waiting")
        self.assertEqual(status, 0, f"expected status 0 after {what}, got {status}")

    def key_thrown_away(self, game, what):
        game.type_on_console("a")
        sleep(0.3)  # time enough for the game to end, were the key taken
        if game.exited():
            self.fail(f"expected a key typed {what} thrown away, got the game ended "
                      f"with status {game.wait_exit()}")

    @rig.case("tapped_key_costs_nothing", timeout=300)
    def test_a_tapped_key_costs_the_next_key_nothing(self):
        # name, the key, how long after the window's end it goes up, keys
        # held through it all
        cases = [
            ("q up as the window goes", "q", 0.0, ()),
            ("q up 50 ms after the window", "q", 0.05, ()),
            ("q up 100 ms after the window", "q", 0.1, ()),
            ("Esc up 50 ms after the window", "Escape", 0.05, ()),
            ("q tapped with Shift held", "q", 0.05, ("Shift_L",)),
            ("the winning arrow up 50 ms after the window", None, 0.05, ()),
        ]
        for name, key, up_after, held_too in cases:
            with self.subTest(name), self.start(args=("--seed", str(self.SEED)),
                                                screen=self.SCREEN) as game:
                game.window()
                key = key or self.walk_to_the_last_step(game)
                seen = self.end_with(game, key, up_after=up_after, held_too=held_too)
                self.key_ends_it(game, seen + self.NEXT_KEY_AFTER, name)

    @rig.case("key_that_does_not_repeat")
    def test_a_held_key_that_the_server_does_not_repeat_costs_nothing(self):
        # The whole keyboard's repeat off, as `xset r off` sets it: q stays
        # down, and repeats nothing.
        with self.start(args=("--seed", str(self.SEED)), screen=self.SCREEN) as game:
            game.window()
            game.x_server.connection.change_keyboard_control(
                auto_repeat_mode=X.AutoRepeatModeOff)
            game.x_server.connection.sync()
            seen = self.end_with(game, "q", up_after=None)
            self.key_ends_it(game, seen + self.NEXT_KEY_AFTER, "q held with repeat off")

    @rig.case("held_key_until_release", timeout=120)
    def test_a_held_key_is_thrown_away_until_its_release_through_a_resume(self):
        with self.start(args=("--seed", str(self.SEED)), screen=self.SCREEN) as game:
            game.window()
            self.end_with(game, "q", up_after=None)
            self.key_thrown_away(game, "while q is held")
            # A resume (any SIGCONT) interrupts the wait's poll: the wait goes on.
            os.kill(game.pid, signal.SIGCONT)
            self.key_thrown_away(game, "while q is held, after a SIGCONT")
            game.x_server.release("q")
            self.key_ends_it(game, monotonic() + 0.3, "q held, then let go")

    @rig.case("held_key_to_its_bound", timeout=120)
    def test_a_key_held_past_the_bound_is_a_key_again(self):
        bound = rig.key_wait_seconds("HELD_KEY_LIMIT_MS")
        with self.start(args=("--seed", str(self.SEED)), screen=self.SCREEN) as game:
            game.window()
            seen = self.end_with(game, "q", up_after=None)
            sleep(max(0.0, seen + bound - 1.0 - monotonic()))
            self.key_thrown_away(game, f"with q held for {bound - 1:g} s")
            self.key_ends_it(game, seen + bound + 0.5, f"q held past {bound:g} s")

    @rig.case("held_key_server_gone", timeout=120)
    def test_the_x_server_gone_while_a_key_is_held_still_gives_0(self):
        # Then only the terminal's silence can tell the release.
        quiet = (rig.key_wait_seconds("REPEAT_DELAY_LIMIT_MS")
                 + rig.key_wait_seconds("REPEAT_PASSED_ON_MS"))
        with self.start(args=("--seed", str(self.SEED)), screen=self.SCREEN) as game:
            game.window()
            self.end_with(game, "q", up_after=None)
            game.x_server.stop()
            self.key_ends_it(game, monotonic() + quiet + 0.5, "the server gone with q held")
            after = rig.after_report(game.output)
        self.assertEqual(after, rig.replay_line(self.SEED) + "\n",
                         "expected only the seed's line after the report")


class KeyWaitBounds(Console):
    """Each wait inside the key's read ends at its bound: Esc alone soon,
    a burst that never stops and a marked paste that never ends."""

    @rig.case("esc_alone_ends_soon")
    def test_esc_alone_ends_the_wait_after_the_key_byte_gap(self):
        gap = rig.key_wait_seconds("KEY_BYTE_GAP_MS")
        with self.start() as game:
            self.quit_to_key_wait(game)
            sent = monotonic()
            game.type_on_console("\x1b")
            rig.wait_until("the game to end after Esc", game.exited, timeout=5)
            took = monotonic() - sent
        # Bounded well below the gap's tenfold, which a slow link would need.
        self.assertLess(took, gap + 0.35, f"expected Esc alone to end the wait about "
                        f"{gap:g} s after it, got {took:.2f} s")

    @rig.case("endless_input_ends", timeout=120)
    def test_a_burst_or_a_paste_that_never_ends_ends_the_wait_at_its_bound(self):
        cases = [
            ("a burst that never stops", "x", "y", "BURST_LIMIT_MS"),
            ("a marked paste whose end never comes", "\x1b[200~echo PASTE", "_RAN ",
             "PASTE_LIMIT_MS"),
        ]
        for name, first, more, bound_name in cases:
            bound = rig.key_wait_seconds(bound_name)
            with self.subTest(name), self.start() as game:
                self.quit_to_key_wait(game)
                game.type_on_console(first)
                until = monotonic() + bound + 3
                while not game.exited() and monotonic() < until:
                    sleep(0.05)  # the sender's pace
                    game.type_on_console(more)
                self.assertTrue(game.exited(), f"expected {name} to end the wait by "
                                f"{bound:g} s, got it still taking input")
                self.assertEqual(game.wait_exit(), 0, f"expected status 0 after {name}")

    @rig.case("paste_mode_off_on_every_way_out")
    def test_bracketed_paste_is_off_again_on_every_way_out(self):
        on, off = PASTE_MODE_ON, PASTE_MODE_OFF

        def key(game):
            game.type_on_console("x")

        def dropped_stop_then_key(game):
            os.kill(game.pid, signal.SIGTSTP)
            rig.wait_until("the stop taken",
                           lambda: self.back_in_its_read(game, signal.SIGTSTP))
            key(game)

        # name, the terminal's type (None: the rig's), the way out, the switches
        cases = [
            ("a key", None, key, [on, off]),
            ("SIGTERM", None, lambda game: os.kill(game.pid, signal.SIGTERM), [on, off]),
            ("a stop the kernel drops, then a key", None, dropped_stop_then_key,
             [on, off, on, off]),
            # A terminal that takes no control sequences is sent none.
            ("a key, on a dumb terminal", "dumb", key, []),
        ]
        for name, term, way_out, expected in cases:
            with self.subTest(name), self.start(env={"TERM": term} if term else None) as game:
                self.quit_to_key_wait(game)
                way_out(game)
                game.wait_exit()
                switches = re.findall(rb"\x1b\[\?2004[hl]", game.raw_output)
                self.assertEqual(switches, expected, f"expected bracketed paste on for the "
                                 f"wait and off again after {name}")


class Signals(Console):

    @rig.case("ending_signals", timeout=600)
    def test_every_ending_signal_restores_the_terminal_first(self):
        for sig in ENDING_SIGNALS:
            with self.subTest(signal=name_of(sig)), self.start(core_dumps=False) as game:
                game.window()
                before = game.terminal_settings()
                self.quit_to_key_wait(game)
                os.kill(game.pid, sig)
                status = game.wait_exit()
                self.assertEqual(status, -sig, f"expected death by {name_of(sig)}, "
                                 f"got status {status}")
                self.check_terminal(game, before, f"after {name_of(sig)}")

    @rig.case("main_thread_handles_signals", timeout=300)
    def test_the_handled_signals_reach_no_thread_but_the_main_one(self):
        # A handler on one of the renderer's threads restored the terminal
        # while the main thread's SIGCONT handler set it raw again: five runs
        # in six died with the terminal raw. Each run: stopped in the wait,
        # the terminal put back as a shell does, then the ending signal and
        # SIGCONT.
        for run, sig in enumerate((signal.SIGSEGV, signal.SIGSYS) * 3, 1):
            with self.subTest(run=run, signal=name_of(sig)), \
                    self.start(core_dumps=False) as game:
                game.window()
                before = game.terminal_settings()
                self.quit_to_key_wait(game)
                self.check_other_threads_block_the_handled_signals(game)
                os.kill(game.pid, signal.SIGSTOP)
                rig.wait_until("the game stopped", lambda: self.stopped(game))
                game.set_terminal_settings(before)
                os.kill(game.pid, sig)
                os.kill(game.pid, signal.SIGCONT)
                status = game.wait_exit()
                self.assertEqual(status, -sig, f"expected death by {name_of(sig)}, "
                                 f"got status {status}")
                self.check_terminal(game, before, f"after {name_of(sig)} on resuming")

    def stopped(self, game):
        with open(f"/proc/{game.pid}/stat") as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] == "T"

    def check_other_threads_block_the_handled_signals(self, game):
        # Less glibc's own between the standard and the real-time signals,
        # which it keeps unblocked on every thread.
        handled = {sig for sig in signal_mask(proc_status(f"/proc/{game.pid}/status"), "SigCgt")
                   if sig < 32 or sig >= signal.SIGRTMIN}
        self.assertIn(signal.SIGCONT, handled, "expected the key wait to handle SIGCONT")
        _, open_to = threads_open_to(game.pid, handled)
        some = dict(list(open_to.items())[:2])
        self.assertEqual(len(open_to), 0, f"expected every thread but the main one to block "
                         f"the signals the key wait handles (or no other thread), got "
                         f"{len(open_to)} threads open to some, such as {some}")

    @rig.case("ignored_signals")
    def test_signals_ignored_at_start_stay_ignored(self):
        with self.start(ignored_signals=IGNORED_SIGNALS) as game:
            game.window()
            at_start = game.ignored_signals()
            self.assertLessEqual(set(IGNORED_SIGNALS), at_start,
                                 f"expected the game to start with {names(IGNORED_SIGNALS)} "
                                 f"ignored, got {names(at_start)}")
            self.quit_to_key_wait(game)
            in_wait = game.ignored_signals()
            self.assertEqual(in_wait, at_start,
                             f"expected the same signals ignored in the key wait as at "
                             f"start; no longer ignored: {names(at_start - in_wait)}, "
                             f"newly ignored: {names(in_wait - at_start)}")
            for sig in IGNORED_SIGNALS:  # an ignored signal is dropped as it is sent
                os.kill(game.pid, sig)
            game.send_console_key()
            status = game.wait_exit()
            self.assertEqual(status, 0, f"expected the ignored signals to change nothing and "
                             f"the key to end the wait with status 0, got {status}")


class Discarded(Console):
    """The game leading its own process group with no job-control shell
    above it, as when a terminal runs it directly: the kernel drops a
    SIGTSTP."""

    @rig.case("discarded_stop")
    def test_a_discarded_stop_leaves_the_wait_raw(self):
        with self.start() as game:
            game.window()
            before = game.terminal_settings()
            self.quit_to_key_wait(game)
            os.kill(game.pid, signal.SIGTSTP)
            rig.wait_until("the game to take SIGTSTP and read again",
                           lambda: self.back_in_its_read(game, signal.SIGTSTP))
            local_modes = game.terminal_settings()[3]
            self.assertFalse(local_modes & termios.ICANON,
                             f"expected the wait raw again after a dropped stop, got "
                             f"canonical mode (local modes {local_modes:#o})")
            game.send_console_key()  # one key, no Enter
            status = game.wait_exit()
            self.assertEqual(status, 0, f"expected status 0 after the key, got {status}")
            self.check_terminal(game, before, "after the key")


class XServerGone(Console):

    @rig.case("x_server_gone")
    def test_the_x_server_gone_in_the_wait_still_gives_0(self):
        with self.start() as game:
            game.window()
            seed = game.seed()
            self.quit_to_key_wait(game)
            game.x_server.stop()
            game.send_console_key()
            status = game.wait_exit()  # and nothing on the terminal after the key
            after = rig.after_report(game.output)
        self.assertEqual(status, 0, f"expected status 0 after a written report and the "
                         f"key, got {status}; after the report: {after!r}")
        self.assertEqual(after, rig.replay_line(seed) + "\n",
                         "expected only the seed's line after the report")


class Stops(Console):
    """The game as a job of a player's shell (bash -i in the game's
    terminal, the rig's job_control): stopped in the key wait from another
    terminal, then resumed."""

    def check_shell_settings(self, game, when):
        """The terminal as the shell leaves it to its next command (stty -g)."""
        before, now = game.job.settings_before, game.job.settings()
        if now != before:
            self.fail(f"expected the terminal's settings as before the game {when}, got "
                      f"{settings_difference(*map(rig.settings_from_stty, (before, now)))}")

    @rig.case("stop_and_resume", timeout=300)
    def test_a_stopped_key_wait_gives_the_terminal_back_and_resumes_raw(self):
        # name, the stopping signal, how many stops in a row, bg first
        cases = [
            ("SIGTSTP, then fg", signal.SIGTSTP, 1, False),
            ("SIGTSTP, then fg, twice", signal.SIGTSTP, 2, False),
            ("SIGSTOP, then fg", signal.SIGSTOP, 1, False),
            ("SIGTSTP, then bg, then fg", signal.SIGTSTP, 1, True),
        ]
        for name, stop, times, background_first in cases:
            with self.subTest(name), self.start(job_control=True) as game:
                game.window()
                before = game.terminal_settings()
                self.quit_to_key_wait(game)
                for time in range(1, times + 1):
                    self.stop_and_resume(game, before, stop, f"stop {time} of {times}",
                                         background_first)
                game.send_console_key()
                status = game.wait_exit()
                self.assertEqual(status, 0, f"expected status 0 after the key, got {status}")
                self.check_shell_settings(game, "after the key")

    def stop_and_resume(self, game, before, stop, which, background_first):
        left = game.job.stop(stop)
        # bash puts its own settings back over what a stopped job left; a
        # shell that does not would leave the player these.
        if stop == signal.SIGTSTP and left != before:
            self.fail(f"expected the game to put the terminal back as it stopped on "
                      f"SIGTSTP ({which}), got {settings_difference(before, left)}")
        stopped = game.job.wait_stopped()
        self.assertEqual(stopped, stop, f"expected the game stopped by {name_of(stop)} "
                         f"({which}), got {name_of(stopped)}")
        self.check_shell_settings(game, f"while stopped by {name_of(stop)} ({which})")
        if background_first:
            game.job.background()
            # Its read from the background stops it again; setting the
            # terminal from there would have been SIGTTOU.
            again = game.job.wait_stopped()
            self.assertEqual(again, signal.SIGTTIN,
                             f"expected the game in the background to stop on its read "
                             f"(SIGTTIN), got {name_of(again)}")
            self.check_shell_settings(game, "while in the background")
        game.job.foreground()
        rig.wait_until(f"the terminal in raw mode again after fg ({which})",
                       lambda: game.waiting_for_console_key() or self.ended_early(game),
                       last_seen=lambda: f"local modes {game.terminal_settings()[3]:#o}")


# Every standard signal's default action, as signal(7) gives it for Linux;
# the real-time signals' is Term. Term and Core end the process.
DEFAULT_ACTIONS = {
    "SIGHUP": "Term", "SIGINT": "Term", "SIGQUIT": "Core", "SIGILL": "Core",
    "SIGTRAP": "Core", "SIGABRT": "Core", "SIGBUS": "Core", "SIGFPE": "Core",
    "SIGKILL": "Term", "SIGUSR1": "Term", "SIGSEGV": "Core", "SIGUSR2": "Term",
    "SIGPIPE": "Term", "SIGALRM": "Term", "SIGTERM": "Term", "SIGSTKFLT": "Term",
    "SIGCHLD": "Ign", "SIGCONT": "Cont", "SIGSTOP": "Stop", "SIGTSTP": "Stop",
    "SIGTTIN": "Stop", "SIGTTOU": "Stop", "SIGURG": "Ign", "SIGXCPU": "Core",
    "SIGXFSZ": "Core", "SIGVTALRM": "Term", "SIGPROF": "Term", "SIGWINCH": "Ign",
    "SIGIO": "Term", "SIGPWR": "Term", "SIGSYS": "Core",
}


def handled_signals():
    """What the key wait must take over: every signal whose default action
    ends the process, SIGKILL aside, which nothing can catch; and the stop a
    player asks for (SIGTSTP) with the resume after it (SIGCONT)."""
    unknown = {sig.name for sig in signal.Signals if sig < signal.SIGRTMIN} - set(DEFAULT_ACTIONS)
    if unknown:
        raise rig.RigError(f"signal(7)'s default action is not in the table for {unknown}")
    ending = {getattr(signal, name) for name, action in DEFAULT_ACTIONS.items()
              if action in ("Term", "Core") and name != "SIGKILL" and hasattr(signal, name)}
    return ending | set(range(signal.SIGRTMIN, signal.SIGRTMAX + 1)) | {
        signal.SIGTSTP, signal.SIGCONT}


class SignalTable(Console):
    """The key wait's signals judged against signal(7), not against the
    game's own list of them."""

    # Really sent, one game each: some the game's list might forget, since
    # no player sends them, and a real-time signal from the middle.
    DELIVERED = (signal.SIGFPE, signal.SIGXFSZ, signal.SIGSTKFLT, signal.SIGRTMIN + 5)

    @rig.case("signal_table")
    def test_the_wait_handles_every_signal_whose_default_ends_the_game(self):
        expected = handled_signals()
        for number, sig in enumerate(self.DELIVERED):
            with self.subTest(signal=name_of(sig)), self.start(core_dumps=False) as game:
                game.window()
                before = game.terminal_settings()
                self.quit_to_key_wait(game)
                if number == 0:
                    caught = signal_mask(proc_status(f"/proc/{game.pid}/status"), "SigCgt")
                    self.assertEqual(names(expected - caught), [],
                                     "expected the key wait to handle every signal whose "
                                     "default action ends the game, and the two of a stop")
                os.kill(game.pid, sig)
                status = game.wait_exit()
                self.assertEqual(status, -sig, f"expected death by {name_of(sig)}, "
                                 f"got status {status}")
                self.check_terminal(game, before, f"after {name_of(sig)}")

    @rig.case("renderer_threads_mask")
    def test_the_renderer_s_threads_block_the_handled_signals_in_play(self):
        # The renderer's threads live only while the window does: by the key
        # wait GLUT has closed them down, so their mask is seen in play.
        expected = handled_signals()
        with self.start() as game:
            game.window()
            self.assertTrue(game.step(rig.open_directions(game.read_maze(), game.where())[0]),
                            "expected a step, so the renderer has drawn")
            threads, open_to = threads_open_to(game.pid, expected)
            self.assertGreater(threads, 0, "expected the renderer's threads beside the main "
                               "one in play (llvmpipe starts some)")
            some = dict(list(open_to.items())[:2])
            self.assertEqual(len(open_to), 0, f"expected each of the {threads} threads beside "
                             f"the main one to block the signals the key wait handles, got "
                             f"{len(open_to)} open to some, such as {some}")


if __name__ == "__main__":
    rig.run_tests(__doc__)
