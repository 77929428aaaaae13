#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The Debian package built with its checks, as a build daemon builds it
(package_build.py --check, the fixture install.package_check_build): no
nocheck and no display. dh_auto_test must run the unit tests of every
subsystem, and only those that need no X server, and all must pass; the
build needs no root. Reads the build's log in OUT_DIR.

Usage: package_check_build_test.py --out OUT_DIR
"""
import os
import re
import unittest

import rig

AREAS = ("maze", "play", "render", "desktop", "shell", "fuzz")
ARGS = rig.options  # the command line's values, once rig.run_tests has read them


class PackageCheckBuildTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with open(os.path.join(ARGS.out, "build.log"), encoding="utf-8") as text:
            cls.log = text.read()

    def test_build_runs_the_unit_tests_without_a_display(self):
        log = self.log
        self.assertRegex(log, r"(?m)^\s*dh_auto_test\b", "expected dh_auto_test to run")
        names = re.findall(r"(?m)^\s*\d+/\d+ Test\s+#\d+: (\S+) \.+\s+Passed\b", log)
        self.assertRegex(log, r"(?m)^100% tests passed, 0 tests failed out of [1-9]\d*$",
                         "expected every test of the package build to pass")
        # Every subsystem's, and none that needs an X server, the installed
        # game or the style tools (gui., install., style.).
        areas = sorted({name.split(".", 1)[0] for name in names})
        self.assertEqual(areas, sorted(AREAS), f"expected the unit tests of {AREAS} alone")
        # The same tests on every builder: none that runs only where valgrind
        # happens to be installed.
        self.assertNotIn("render.bmp_leak_check", names, "expected no leak check under valgrind")
        self.assertTrue(any(name.startswith("shell.options.") for name in names),
                        "expected the real game's command-line cases (shell.options) among "
                        "them")

    def test_build_needs_no_root(self):
        faked = re.findall(r"(?m)^ *fakeroot .*$", self.log)
        self.assertEqual(faked, [], "expected the build to need no root, not even a faked one")


if __name__ == "__main__":
    rig.run_tests(__doc__, ("out",))
