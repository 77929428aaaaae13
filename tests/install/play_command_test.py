#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The README's first command, tools/play, as a newcomer runs it: in an
export of the tree (as a fresh clone has it), with the packages it needs
already installed, on a private Xvfb through the harness, in a pty of its
own. It builds the release preset inside the export and starts the game:
the window comes up full screen with both textures (no message box, and
nothing on standard error but the seed's line after the report), "q" ends
the game with the quit report, and one key on the terminal ends it with
status 0.

The build is the game alone, a few seconds of four compilers; nproc, which
tools/play asks for its jobs, is told four through OMP_NUM_THREADS, so the
build takes the four ctest slots the test claims.

Usage: play_command_test.py --source SOURCE_DIR
"""
import os
import subprocess
import tempfile
import unittest

import package_build
import rig

BUILD_LIMIT = 600  # seconds the build may take before the window is given up on
JOBS = "4"
ARGS = rig.options  # the command line's values, once rig.run_tests has read them


def missing_play_packages():
    """The packages of PLAY_PACKAGES that dpkg does not have installed: with
    any of them missing, tools/play would install them, which no test may."""
    script = os.path.join(ARGS.source, "tools", "packages.sh")
    listed = package_build.run_checked(
        ["bash", "-c", 'source "$1"; printf "%s\\n" "${PLAY_PACKAGES[@]}"', "bash", script])
    missing = []
    for name in listed.split():
        done = subprocess.run(["dpkg-query", "-W", "-f=${Status}", name],
                              capture_output=True, text=True, timeout=60)
        if done.stdout != "install ok installed":
            missing.append(name)
    return missing


class PlayCommandTest(unittest.TestCase):
    def test_play_builds_and_starts_the_game_with_its_textures(self):
        missing = missing_play_packages()
        self.assertEqual(missing, [], "expected every package of PLAY_PACKAGES installed "
                                      "(tools/test installs them)")
        with tempfile.TemporaryDirectory() as root:
            tree = os.path.join(root, "kelvaron")
            package_build.export_tree(ARGS.source, tree)
            errors = os.path.join(root, "stderr.txt")
            env = {"OMP_NUM_THREADS": JOBS, "OMP_THREAD_LIMIT": JOBS}
            with rig.start_game(os.path.join(tree, "tools", "play"), cwd=root, env=env,
                                screen=(1024, 768), stderr=errors) as game:
                try:
                    # Full screen only once both textures are loaded; a
                    # message box on the way fails the wait.
                    game.window(timeout=BUILD_LIMIT)
                    self.assertEqual([w for w in game.top_level_windows() if w[1] != rig.TITLE],
                                     [], "expected no window but the game's")
                    game.key("q")
                    output = game.wait_for_report()
                    game.send_console_key()
                    status = game.wait_exit()
                except rig.RigError as failure:
                    with open(errors, encoding="utf-8", errors="replace") as text:
                        self.fail(f"{failure}\nstandard error:\n{text.read()}")
            with open(errors, encoding="utf-8", errors="replace") as text:
                said = text.read()
        self.assertEqual(status, 0, f"expected exit status 0, got {status}")
        self.assertEqual(rig.report_problems(rig.report_of(output)), [],
                         f"expected the whole quit report, got:\n{output}")
        self.assertRegex(said, r"\Akelvaron: seed (\d+); play this maze again with "
                               r"kelvaron --seed \1\n\Z",
                         "expected nothing on standard error but the seed's line")


if __name__ == "__main__":
    rig.run_tests(__doc__, ("source",))
