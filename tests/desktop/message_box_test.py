# SPDX-License-Identifier: MIT
"""The X11 message box for real, on a private Xvfb without a window manager:
a small program (message_box_probe) shows one box; the test finds the
window, checks its title, owner and size, dismisses it each way a player can
(XTEST keys, a click on OK found in the box's own picture, the close
request a window manager sends), and sees the program end with status 0; an
X error would have ended it with 1. The real game's box under window
managers, with the keyboard handed back to the game's window, is
tests/gui/desktop_test.py's.

    message_box_test.py --probe BIN [unittest names, e.g. Dismiss.test_dismissed_each_way]
"""

import argparse
import os
import subprocess
import sys
import unittest

from Xlib import X, Xatom

import rig

TEXT = "Failed to open DIB file 1.bmp.\n"
SCREEN = (1024, 768)
BLACK = b"\0\0\0"
options = argparse.Namespace(probe=None)


class MessageBox(unittest.TestCase):

    def setUp(self):
        self.server = rig.XServer(*SCREEN, screen_file=False)
        self.addCleanup(self.server.stop)

    def start_probe(self, owner=None, env=None):
        """The probe showing one box, owned by the window `owner` if given."""
        probe = subprocess.Popen(
            [options.probe, rig.BOX_TITLE, TEXT, *([str(owner)] if owner else [])],
            env=env or self.server.environment())
        self.addCleanup(lambda: probe.poll() is None and (probe.kill(), probe.wait()))
        return probe

    def wait_exit(self, probe, why):
        """Fails unless the probe ends by itself with status 0."""
        try:
            rig.wait_until(f"the probe to end after {why}", lambda: probe.poll() is not None)
        except rig.RigError:
            probe.kill()  # so the next case of a table finds its own box
            probe.wait()
            self.fail(f"expected the box dismissed by {why} and the program to exit with 0; "
                      f"it is still running")
        self.assertEqual(probe.returncode, 0, f"expected status 0 after {why}")

    def show_box(self, owner=None):
        """Starts the probe and waits for its box to be viewable and to hold
        the keyboard: (probe, box)."""
        probe = self.start_probe(owner)

        def ended():
            if probe.poll() is not None:
                self.fail(f"expected the box to stay open, the probe ended with {probe.returncode}")
        box = self.server.wait_for_client(rig.BOX_TITLE, check=ended)
        self.server.wait_for_focus(box, check=ended)
        return probe, box

    def focus_on(self, window):
        """The keyboard on X.PointerRoot, X.NONE or a window, set directly."""
        self.server.connection.set_input_focus(window, X.RevertToPointerRoot, X.CurrentTime)
        self.server.connection.sync()

    def ok_button(self, box):
        """(x, y, width, height) of OK inside the box, from what the box drew:
        the lowest black line across it is the button's bottom edge, and the
        black column up from its left end its left edge."""
        def found():
            _, _, width, height = self.server.geometry(box)
            pixels = self.server.picture(box)

            def black(x, y):
                return pixels[4 * (y * width + x):4 * (y * width + x) + 3] == BLACK
            for bottom in range(height - 1, 0, -1):
                run = [x for x in range(width) if black(x, bottom)]
                if len(run) > width // 10 and run[-1] - run[0] + 1 == len(run):
                    top = bottom
                    while top > 0 and black(run[0], top - 1):
                        top -= 1
                    return (run[0], top, len(run), bottom - top + 1) if top < bottom else None
            return None
        return rig.wait_until("the box to draw its OK button", found)

    def press_ok_and_see_it_drawn(self, probe, box, button, unpressed):
        """Button 1 down on OK, and the button drawn pressed (unlike
        `unpressed`, its picture before): the box has then handled every
        event sent before, and is still open."""
        x, y, width, height = button
        self.server.pointer_to(box, x + width // 2, y + height // 2)
        self.server.button_down()
        rig.wait_until("the box to draw OK pressed",
                       lambda: self.still_open(probe) and self.server.picture(box, button)
                       != unpressed)

    def release_off_ok(self, probe, box, button, unpressed):
        """Button 1 up away from OK, which closes nothing, and the button
        drawn as before."""
        self.server.pointer_to(box, 1, 1)
        self.server.button_up()
        rig.wait_until("the box to draw OK as before",
                       lambda: self.still_open(probe) and self.server.picture(box, button)
                       == unpressed)

    def still_open(self, probe):
        if probe.poll() is not None:
            self.fail(f"expected the box still open, the probe ended with {probe.returncode}")
        return True


class Dismiss(MessageBox):

    def test_dismissed_each_way(self):
        ways = {
            "Return": lambda box: self.server.key("Return"),
            "KP_Enter": lambda box: self.server.key("KP_Enter"),
            "space": lambda box: self.server.key("space"),
            "Escape": lambda box: self.server.key("Escape"),
            "a click on OK": self.click_on_ok,
            "the close request": self.server.send_close_request,
        }
        for way, dismiss in ways.items():
            with self.subTest(way=way):
                self.focus_on(X.PointerRoot)
                probe, box = self.show_box()
                dismiss(box)
                self.wait_exit(probe, way)

    def click_on_ok(self, box):
        x, y, width, height = self.ok_button(box)
        self.server.pointer_to(box, x + width // 2, y + height // 2)
        self.server.button_down()
        self.server.button_up()

    def test_closes_on_the_release_of_a_key_it_saw_pressed(self):
        # The release of a key held down from before the box opened (a
        # Return still held from the terminal) closes nothing.
        for held_from_before in (False, True):
            with self.subTest(held_from_before=held_from_before):
                if held_from_before:
                    self.server.press("Return")
                probe, box = self.show_box()
                button = self.ok_button(box)
                unpressed = self.server.picture(box, button)
                if not held_from_before:
                    self.server.press("Return")
                self.press_ok_and_see_it_drawn(probe, box, button, unpressed)  # after the press
                self.server.release("Return")
                if held_from_before:
                    self.release_off_ok(probe, box, button, unpressed)  # after the release
                    self.press_ok_and_see_it_drawn(probe, box, button, unpressed)
                self.server.button_up()
                self.wait_exit(probe, "a click on OK" if held_from_before
                               else "Return pressed in the box")


class Looks(MessageBox):

    def test_titled_error_in_both_names(self):
        probe, box = self.show_box()
        self.assertEqual(self.server.text_property(box, "WM_NAME"), rig.BOX_TITLE, "WM_NAME")
        self.assertEqual(self.server.property(box, "_NET_WM_NAME"), rig.BOX_TITLE.encode(),
                         "_NET_WM_NAME in UTF-8")
        _, _, width, height = self.server.geometry(box)
        self.assertTrue(width < SCREEN[0] and height < SCREEN[1],
                        f"expected a small box, not the whole screen: {width}x{height}")
        self.server.key("Return")
        self.wait_exit(probe, "Return")

    def test_no_owner_without_the_game_window(self):
        # Nor an X error from the focus being on no window at all.
        for focus in (X.PointerRoot, X.NONE):
            with self.subTest(focus=focus):
                self.focus_on(focus)
                probe, box = self.show_box()
                self.assertIsNone(self.server.transient_for(box),
                                  f"expected no owner with the focus at {focus}")
                self.server.key("Return")
                self.wait_exit(probe, f"Return, with the focus at {focus} before")

    def test_grows_with_the_desktop_dpi(self):
        # Xft.dpi as xrdb keeps it on the screen: text twice as large, in the
        # core font of that size, and the box with it.
        heights = {}
        for resources in (None, "Xft.dpi:\t96\n", "Xft.dpi:\t192\n"):
            if resources:
                self.server.root.change_property(Xatom.RESOURCE_MANAGER, Xatom.STRING, 8,
                                                 resources.encode())
            else:
                self.server.root.delete_property(Xatom.RESOURCE_MANAGER)
            self.server.connection.sync()
            probe, box = self.show_box()
            heights[resources] = self.server.geometry(box)[3]
            self.server.key("Return")
            self.wait_exit(probe, f"Return, with resources {resources!r}")
        self.assertEqual(heights[None], heights["Xft.dpi:\t96\n"],
                         f"expected 96 dpi to be the default size: {heights}")
        ratio = heights["Xft.dpi:\t192\n"] / heights[None]
        self.assertTrue(1.6 <= ratio <= 2.2,
                        f"expected the box at 192 dpi about twice as high as at 96: {heights}")


class WithoutDisplay(unittest.TestCase):
    """Without any display the box is skipped; the message already went to
    standard error."""

    def test_returns_at_once_without_a_display(self):
        base = {name: value for name, value in os.environ.items() if name != "DISPLAY"}
        for display in (None, ":65000"):
            with self.subTest(display=display):
                env = dict(base, **({"DISPLAY": display} if display else {}))
                done = subprocess.run([options.probe, rig.BOX_TITLE, TEXT], env=env,
                                      timeout=rig.DEFAULT_TIMEOUT)
                self.assertEqual(done.returncode, 0, f"with DISPLAY {display}")


if __name__ == "__main__":
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--probe", required=True)
    _, rest = parser.parse_known_args(namespace=options)
    unittest.main(argv=[sys.argv[0], "-v", *rest])
