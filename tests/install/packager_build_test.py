#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The build as a packager of any distribution drives it.

Configures the tree with CTest's BUILD_TESTING=OFF and the test tools
(GoogleTest, Google Benchmark) made unfindable, builds the game and
checks that no test is configured. Then installs it through DESTDIR with the
launcher's folder named by the packager (KELVARON_INSTALL_GAMESDIR), or left
to follow the prefix, for the configured prefix and for others given when
installing: the launcher lands where it should, nothing lands in the folder
it did not choose, it reaches the program and the data from there, and the
manual page's FILES names the paths of that very install.

Usage: packager_build_test.py --source SOURCE_DIR --programdir DIR --datadir DIR
           --mandir DIR
"""
import functools
import gzip
import os
import re
import subprocess
import tempfile
import unittest

import package_build
import rig

BUILD_LIMIT = 600  # seconds a configure or build may take before it is given up on
STEP_LIMIT = 60
# Python is no test tool alone: a script of the build makes the window's
# icon.
UNFINDABLE = ["-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON",
              "-DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON"]
ARGS = rig.options  # the command line's values, once rig.run_tests has read them

run_checked = functools.partial(package_build.run_checked, limit=STEP_LIMIT)

# (KELVARON_INSTALL_GAMESDIR or "" for none, the prefix given to cmake
# --install or None for the configured /usr, where the launcher must land,
# and the launcher folder that must stay empty).
INSTALLS = [
    ("bin", None, "usr/bin", "usr/games"),
    ("", None, "usr/games", "usr/bin"),
    ("", "/home/player/.local", "home/player/.local/bin", "home/player/.local/games"),
    ("games/bin", "/opt/kelvaron", "opt/kelvaron/games/bin", "opt/kelvaron/bin"),
]


def manual_page_files(page):
    """The paths that the FILES section of a compressed manual page names."""
    with gzip.open(page, "rt", encoding="utf-8") as text:
        source = text.read()
    files = source.split(".SH FILES", 1)[1].split(".SH ", 1)[0]
    return re.findall(r"(?m)^\.I (/\S+)$", files)


class PackagerBuildTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.TemporaryDirectory()
        cls.build = os.path.join(cls.work.name, "build")
        cls.configure("")
        run_checked(["cmake", "--build", cls.build, "-j", "4"], limit=BUILD_LIMIT,
                    preexec_fn=package_build.at_idle_priority)

    @classmethod
    def tearDownClass(cls):
        cls.work.cleanup()

    @classmethod
    def configure(cls, gamesdir):
        return run_checked(["cmake", "-S", ARGS.source, "-B", cls.build, "-DBUILD_TESTING=OFF",
                            *UNFINDABLE, "-DCMAKE_BUILD_TYPE=Release",
                            "-DCMAKE_INSTALL_PREFIX=/usr",
                            f"-DKELVARON_INSTALL_GAMESDIR={gamesdir}"], limit=BUILD_LIMIT)

    def test_builds_without_tests_and_installs_where_told(self):
        # One case, so that its one build serves both questions when it runs
        # alone: what the build configured, then each install of it.
        listing = run_checked(["ctest", "-N"], cwd=self.build)
        self.assertRegex(listing, r"(?m)^Total Tests: 0$", f"expected no test, got:\n{listing}")
        program = os.path.join(self.build, "src", "shell", "kelvaron")
        self.assertTrue(os.access(program, os.X_OK), f"expected the game built at {program}")
        env = {key: value for key, value in os.environ.items() if key != "DISPLAY"}
        for gamesdir, prefix, launcher_dir, empty_dir in INSTALLS:
            with self.subTest(gamesdir=gamesdir, prefix=prefix), \
                    tempfile.TemporaryDirectory() as stage:
                self.configure(gamesdir)
                run_checked(["cmake", "--build", self.build, "-j", "4"], limit=BUILD_LIMIT,
                            preexec_fn=package_build.at_idle_priority)
                command = ["cmake", "--install", self.build]
                if prefix:
                    command += ["--prefix", prefix]
                run_checked(command, env=dict(os.environ, DESTDIR=stage))
                launcher = os.path.join(stage, launcher_dir, "kelvaron")
                self.assertTrue(os.access(launcher, os.X_OK),
                                f"expected the launcher at /{launcher_dir}/kelvaron")
                self.assertFalse(os.path.exists(os.path.join(stage, empty_dir)),
                                 f"expected nothing in /{empty_dir}")
                top = prefix or "/usr"
                named = manual_page_files(os.path.join(stage + top, ARGS.mandir, "man6",
                                                       "kelvaron.6.gz"))
                expected = sorted(["/" + launcher_dir + "/kelvaron",
                                   os.path.join(top, ARGS.programdir, "kelvaron"),
                                   os.path.join(top, ARGS.datadir, "1.bmp"),
                                   os.path.join(top, ARGS.datadir, "2.bmp")])
                self.assertEqual(sorted(named), expected,
                                 "expected FILES to name the installed files")
                # Without a display the program stops at GLUT's start, after
                # the maze: its progress lines show the launcher found both.
                done = subprocess.run([launcher], env=env, cwd=stage, stdin=subprocess.DEVNULL,
                                      capture_output=True, text=True, timeout=STEP_LIMIT)
                self.assertIn(rig.LOADED, done.stdout,
                              f"expected the launcher to start the program, got status "
                              f"{done.returncode}:\n{done.stdout}{done.stderr}")


if __name__ == "__main__":
    rig.run_tests(__doc__, ("source", "programdir", "datadir", "mandir"))
