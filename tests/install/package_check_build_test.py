#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The Debian package built with its checks, as a build daemon builds it:
no nocheck and no display. dh_auto_test must run the unit tests of every
subsystem, and only those that need no X server, and all must pass.

Usage: package_check_build_test.py --source SOURCE_DIR
"""
import argparse
import os
import re
import sys
import tempfile
import unittest

import package_build

AREAS = ("maze", "play", "render", "shell", "fuzz")
ARGS = None


class PackageCheckBuildTest(unittest.TestCase):
    def test_build_runs_the_unit_tests_without_a_display(self):
        with tempfile.TemporaryDirectory() as root:
            tree = os.path.join(root, "kelvaron")
            package_build.export_tree(ARGS.source, tree)
            log = package_build.build_package(tree, package_build.changelog_timestamp(tree),
                                              check=True)
        self.assertRegex(log, r"(?m)^\s*dh_auto_test\b", "expected dh_auto_test to run")
        names = re.findall(r"(?m)^\s*\d+/\d+ Test\s+#\d+: (\S+) \.+\s+Passed\b", log)
        self.assertRegex(log, r"(?m)^100% tests passed, 0 tests failed out of [1-9]\d*$",
                         "expected every test of the package build to pass")
        # Every subsystem's, and none that needs an X server, the installed
        # game or the style tools (gui., install., style.).
        areas = sorted({name.split(".", 1)[0] for name in names})
        self.assertEqual(areas, sorted(AREAS), f"expected the unit tests of {AREAS} alone")


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True, help="the git checkout to build from")
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0], "-v", *rest])


if __name__ == "__main__":
    main()
