#!/usr/bin/env python3
"""The installed game, started the way a player starts it.

Installs the build tree three ways (into a prefix, through DESTDIR, and into
a prefix that is then moved and reached through a symbolic link), starts the
installed launcher from an empty folder under a private Xvfb with a pty as
its terminal (through the harness in testing/rig), and checks that the
textures load, the window comes up, "q" ends the game with the report, and a
key on the terminal ends the process with status 0.

Usage: installed_game_test.py --build BUILD_DIR --gamesdir GAMES_DIR
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

import rig

LOAD_FAILURE = "Failed to open DIB file"
SCREEN = (1024, 768)

# Bounds on waits, so that a hung game fails the test instead of stalling
# it; none of them measures speed.
START_LIMIT = 120
STEP_LIMIT = 60

ARGS = None


def run_checked(command, env=None):
    done = subprocess.run(command, env=env, capture_output=True, text=True, timeout=STEP_LIMIT)
    if done.returncode != 0:
        raise AssertionError(
            f"expected {' '.join(command)} to succeed, got status {done.returncode}:\n"
            f"{done.stdout}{done.stderr}")
    return done.stdout


def install_into_prefix(root):
    prefix = os.path.join(root, "prefix")
    run_checked(["cmake", "--install", ARGS.build, "--prefix", prefix])
    return os.path.join(prefix, ARGS.gamesdir, "kelvaron")


def install_with_destdir(root):
    # A prefix that exists nowhere: if DESTDIR were ignored, it would appear.
    prefix = f"/opt/kelvaron-destdir-test-{os.getpid()}"
    stage = os.path.join(root, "stage")
    run_checked(["cmake", "--install", ARGS.build, "--prefix", prefix],
                env=dict(os.environ, DESTDIR=stage))
    if os.path.exists(prefix):
        raise AssertionError(f"expected nothing installed outside DESTDIR, got {prefix}")
    return os.path.join(stage + prefix, ARGS.gamesdir, "kelvaron")


def install_then_move(root):
    first = os.path.join(root, "first")
    run_checked(["cmake", "--install", ARGS.build, "--prefix", first])
    moved = os.path.join(root, "moved tree", "kelvaron")  # a space, for the quoting
    os.makedirs(os.path.dirname(moved))
    shutil.move(first, moved)
    link_dir = os.path.join(root, "bin")
    os.makedirs(link_dir)
    link = os.path.join(link_dir, "kelvaron")
    os.symlink(os.path.join(moved, ARGS.gamesdir, "kelvaron"), link)
    return link


INSTALLS = [
    ("into a prefix", install_into_prefix),
    ("with DESTDIR", install_with_destdir),
    ("moved after install, started through a symbolic link", install_then_move),
]


class InstalledGameTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.x_server = rig.XServer(*SCREEN)

    @classmethod
    def tearDownClass(cls):
        cls.x_server.stop()

    def play_and_quit(self, launcher, root):
        elsewhere = os.path.join(root, "elsewhere")
        os.makedirs(elsewhere, exist_ok=True)
        stderr_path = os.path.join(root, "stderr.txt")

        def stderr_text():
            with open(stderr_path) as stderr:
                return stderr.read()
        with rig.start_game(launcher, cwd=elsewhere, env={"XAUTHORITY": None},
                            x_server=self.x_server, stderr=stderr_path) as game:
            try:
                # Full screen only once both textures are loaded; a box fails at once.
                game.window(START_LIMIT)
                game.key("q")
                output = game.wait_for_output(rig.REPORT_END, STEP_LIMIT)
                if game.exited():
                    self.fail("expected the game to wait for a key after the report, got "
                              f"an exit with status {game.wait_exit()}")
                game.send_console_key(" ")
                status = game.wait_exit(STEP_LIMIT)
            except rig.RigError as error:
                raise AssertionError(f"{error}; standard error: {stderr_text()!r}") from error
        self.assertEqual(status, 0, f"expected exit status 0, got {status}; "
                         f"standard error: {stderr_text()!r}")
        rig.check_report(rig.report_of(output))
        self.assertNotIn(LOAD_FAILURE, stderr_text(), "expected the textures to load")

    def test_installed_launcher_plays_from_another_folder(self):
        for name, install in INSTALLS:
            with self.subTest(install=name), tempfile.TemporaryDirectory() as root:
                launcher = install(root)
                self.assertTrue(os.access(launcher, os.X_OK),
                                f"expected an executable launcher at {launcher}, got none")
                self.play_and_quit(launcher, root)


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True, help="the configured and built build folder")
    parser.add_argument("--gamesdir", required=True, help="the launcher's folder in the prefix")
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0], "-v", *rest])


if __name__ == "__main__":
    main()
