#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The Debian package built with its checks, as a build daemon builds it:
no nocheck and no display. dh_auto_test must run the unit tests of every
subsystem, and only those that need no X server, and all must pass.

This build is also the second one of the reproducibility check
(install.package_reproducible): beside the tests it runs, it differs from
the shared build (package_build.py, nocheck) in what a build may pick up
by accident: the path it runs in, the files' own times (later than the
changelog's date, as in any checkout made after it was written) and, where
the tests run as root, the user: it runs as nobody, which also shows that
the build needs no root (Rules-Requires-Root); and lintian is not on its
PATH, as on a build daemon. Its .debs and its log are
kept in OUT_DIR for the comparison.

Usage: package_check_build_test.py --source SOURCE_DIR --out OUT_DIR
"""
import argparse
import glob
import os
import re
import shutil
import sys
import tempfile
import time
import unittest

import package_build

AREAS = ("maze", "play", "render", "desktop", "shell", "fuzz")
ARGS = None


def build_elsewhere(source, out):
    """The check build of an export of source, made away from out, whose
    .debs and build.log it receives; returns the log."""
    if os.path.exists(out):
        shutil.rmtree(out)
    os.makedirs(out)
    user = package_build.NOBODY if os.geteuid() == 0 else None
    with tempfile.TemporaryDirectory() as other:
        os.chmod(other, 0o755)  # nobody must reach the tree
        tree = os.path.join(other, "elsewhere", "kelvaron")
        package_build.export_tree(source, tree)
        epoch = package_build.changelog_timestamp(tree)
        later = (int(epoch) + int(time.time())) // 2
        for folder, _, names in os.walk(tree):
            for name in names:
                os.utime(os.path.join(folder, name), (later, later), follow_symlinks=False)
        # Nor does it see lintian, as on a build daemon: what the package
        # holds must not depend on the builder's tools.
        path = package_build.path_without(os.path.join(other, "path"), "lintian")
        log = package_build.build_package(tree, epoch, user=user, check=True, path=path)
        for deb in glob.glob(os.path.join(other, "elsewhere", "*.deb")):
            shutil.copy(deb, out)
    with open(os.path.join(out, "build.log"), "w", encoding="utf-8") as text:
        text.write(log)
    return log


class PackageCheckBuildTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.log = build_elsewhere(ARGS.source, ARGS.out)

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
        self.assertTrue(any(name.startswith("shell.options.") for name in names),
                        "expected the real game's command-line cases (shell.options) among "
                        "them")

    def test_build_needs_no_root(self):
        faked = re.findall(r"(?m)^ *fakeroot .*$", self.log)
        self.assertEqual(faked, [], "expected the build to need no root, not even a faked one")


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True, help="the git checkout to build from")
    parser.add_argument("--out", required=True, help="the folder that receives the .debs")
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0], "-v", *rest])


if __name__ == "__main__":
    main()
