# SPDX-License-Identifier: MIT
"""The harness's own judges, held to known answers: every check of the real
game stands on them, and one that passes everything makes those checks
vacuous. The report's judge rejects a known-bad report (a detour written as
a perfect game, a line missing, lines out of order) and accepts the good
ones; a key pressed through the rig is down on the X server until it is
released; a window gone is a harness error that says so.

    harness_test.py --game BIN --assets DIR --seed-tool BIN [--artifacts DIR]
                    [unittest names, e.g. Report.test_known_reports_judged]
"""

import time
import unittest

from Xlib import X, XK

import rig

RULE = "-" * 53
# A win by the shortest path as the game prints it, counts 30 and 30, and
# the same win with a detour of four steps, without the best player's line.
PERFECT = [
    RULE,
    "#                    Kelvaron 2.1                   #",
    RULE,
    "# The shortest path 30.                            #",
    "# Your path 30.                                    #",
    "# Congratulate you passed the game.                 #",
    RULE,
    "#           YOU BEST PLAYER OF THE WORLD.           #",
    RULE,
    "# Every run builds a new maze: play again for       #",
    "# another. Arrows roll the ball, Esc or Q quits.    #",
    "# Series found:                                     #",
    "#        Kelvaron 1: the maze seen from above.      #",
    "#        Kelvaron 2: the maze in three dimensions.  #",
    RULE,
    "#         Denoted to Birth day of my sister.        #",
    RULE,
]
DETOUR = PERFECT[:4] + ["# Your path 34.                                    #"] + PERFECT[5:6] \
    + PERFECT[8:]
QUIT = PERFECT[:2] + PERFECT[8:]
NOTICES = slice(9, 14)  # the five notice lines of PERFECT
# How long a held key is watched staying down: several of the server's
# repeats, which a key let go at once would never see.
HOLD = 0.6
# The server has a key down or up as soon as it has the request: a wait
# for it gives up well before the case's own timeout.
KEY_SEEN = 5.0


def without(lines, number):
    """The lines with line `number` (from 1) left out."""
    return lines[:number - 1] + lines[number:]


def swapped(lines, first, second):
    """The lines with lines `first` and `second` (from 1) in each other's place."""
    lines = list(lines)
    lines[first - 1], lines[second - 1] = lines[second - 1], lines[first - 1]
    return lines


def dedication_first(lines):
    """A perfect win's report with the dedication's part before the notices."""
    return lines[:9] + lines[15:16] + [RULE] + lines[NOTICES] + [RULE]


# (what, the report's lines, judged as (won, shortest, moves), accepted)
REPORTS = [
    ("a perfect win", PERFECT, (True, 30, 30), True),
    ("a win with a detour", DETOUR, (True, 30, 34), True),
    ("a quit", QUIT, (False, None, None), True),
    ("a detour written as a perfect game", PERFECT, (True, 30, 34), False),
    ("a perfect game without the best player's line", DETOUR, (True, 30, 30), False),
    ("a win's counts for another maze", DETOUR, (True, 31, 34), False),
    ("a win written as a quit", QUIT, (True, 30, 30), False),
    ("a quit written as a win", PERFECT, (False, None, None), False),
    ("the best player's line missing", without(PERFECT, 8), (True, 30, 30), False),
    ("a notice missing", without(QUIT, 6), (False, None, None), False),
    ("the last rule missing", QUIT[:-1], (False, None, None), False),
    ("the counts out of order", swapped(DETOUR, 4, 5), (True, 30, 34), False),
    ("the dedication before the notices", dedication_first(PERFECT), (True, 30, 30), False),
    ("a line without its edge", QUIT[:4] + [QUIT[4].rstrip("#")] + QUIT[5:],
     (False, None, None), False),
]


class Report(unittest.TestCase):

    @rig.case("known_reports_judged")
    def test_known_reports_judged(self):
        for what, lines, (won, shortest, moves), accepted in REPORTS:
            with self.subTest(what):
                problems = rig.report_problems(lines, won, shortest, moves)
                if accepted:
                    self.assertEqual(problems, [], f"expected {what} accepted")
                    rig.check_report(lines, won, shortest, moves)
                else:
                    self.assertTrue(problems, f"expected {what} rejected, got no problem")
                    with self.assertRaises(rig.RigError):
                        rig.check_report(lines, won, shortest, moves)

    @rig.case("report_read_from_output")
    def test_the_report_is_read_whole_from_the_console(self):
        # What a terminal shows: the progress lines, the report, the seed's
        # line; the report counts only once its closing parts are all there.
        seed_line = rig.replay_line(7) + "\n"
        head = f"{rig.LOADING}\n{rig.LOADED}\n"
        for what, lines in (("a perfect win", PERFECT), ("a quit", QUIT)):
            with self.subTest(what):
                output = head + "".join(line + "\n" for line in lines) + seed_line
                self.assertEqual(rig.report_of(output), lines)
                self.assertEqual(rig.after_report(output), seed_line)
                self.assertEqual(rig.report_complete(output), output)
        for what, lines in (("a notice missing", without(QUIT, 6)),
                            ("the last rule not yet written", QUIT[:-1])):
            with self.subTest(what):
                output = head + "".join(line + "\n" for line in lines)
                self.assertIsNone(rig.report_complete(output), f"expected {what} incomplete")
                self.assertEqual(rig.after_report(output), "")
        with self.assertRaisesRegex(rig.RigError, "progress line"):
            rig.report_of("".join(line + "\n" for line in QUIT))


class Keys(unittest.TestCase):

    def setUp(self):
        self.server = rig.XServer()
        self.addCleanup(self.server.stop)

    def keys_down(self):
        """The key codes the X server has down now (XQueryKeymap)."""
        keymap = self.server.connection.query_keymap()
        return {byte * 8 + bit for byte, bits in enumerate(keymap)
                for bit in range(8) if bits >> bit & 1}

    def codes(self, name):
        """The key code of `name`, with Shift's for a capital letter."""
        def code(symbol):
            return self.server.connection.keysym_to_keycode(XK.string_to_keysym(symbol))
        return {code(name), code("Shift_L")} if len(name) == 1 and name.isupper() else {code(name)}

    @rig.case("pressed_key_down_until_released")
    def test_a_pressed_key_is_down_until_released(self):
        for name in ("Escape", "Left", "q", "Q"):
            with self.subTest(name):
                codes = self.codes(name)
                self.server.press(name)
                rig.wait_until(f"{name} down after its press", lambda: codes <= self.keys_down(),
                               KEY_SEEN, lambda: f"down {sorted(self.keys_down())}")
                held_until = time.monotonic() + HOLD
                while time.monotonic() < held_until:
                    self.assertLessEqual(codes, self.keys_down(),
                                         f"expected {name} held down until its release")
                    time.sleep(rig.waiting.POLL)
                self.server.release(name)
                rig.wait_until(f"{name} up after its release",
                               lambda: not codes & self.keys_down(), KEY_SEEN,
                               lambda: f"down {sorted(self.keys_down())}")
                self.server.key(name)
                self.assertFalse(codes & self.keys_down(), f"expected {name} up after a tap")

    @rig.case("gone_window_named")
    def test_a_window_gone_is_a_harness_error_that_names_it(self):
        window = self.server.root.create_window(0, 0, 10, 10, 0, X.CopyFromParent)
        window.destroy()
        self.server.connection.sync()
        with self.assertRaisesRegex(rig.RigError, f"pointer_to.*{window.id:#x}"):
            self.server.pointer_to(window.id, 1, 1)


if __name__ == "__main__":
    rig.run_tests(__doc__)
