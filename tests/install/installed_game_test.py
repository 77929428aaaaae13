#!/usr/bin/env python3
"""The installed game, started the way a player starts it.

Installs the build tree three ways (into a prefix, through DESTDIR, and into
a prefix that is then moved and reached through a symbolic link), starts the
installed launcher from an empty folder under a private Xvfb with a pty as
its terminal, and checks that the textures load, the window comes up, "q"
ends the game with the report, and a key on the terminal ends the process
with status 0.

Usage: installed_game_test.py --build BUILD_DIR --gamesdir GAMES_DIR
"""
import argparse
import fcntl
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import termios
import time
import unittest

WINDOW_TITLE = "Kelvaron 2"
ERROR_CAPTION = "Error"
LOAD_FAILURE = "Failed to open DIB file"
REPORT_END = b"#         Denoted to Birth day of my sister.        #"
SEPARATOR = b"-" * 53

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


def start_xvfb():
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
        pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    ready, _, _ = select.select([read_end], [], [], STEP_LIMIT)
    if ready:
        number = os.read(read_end, 64).strip()
    os.close(read_end)
    if not number:
        server.kill()
        server.wait()
        raise RuntimeError("Xvfb did not report a display number")
    return server, ":" + number.decode()


def take_terminal():
    # Runs in the child between fork and exec: the pty on standard input
    # becomes the controlling terminal, so the game's /dev/tty is the pty.
    fcntl.ioctl(0, termios.TIOCSCTTY, 0)


class RunningGame:
    """The launcher started in a pty, with its output gathered as it comes."""

    def __init__(self, launcher, cwd, env, stderr_path):
        self.master, slave = os.openpty()
        self.stderr_file = open(stderr_path, "w+")
        self.proc = subprocess.Popen(
            [launcher], cwd=cwd, env=env, stdin=slave, stdout=slave, stderr=self.stderr_file,
            start_new_session=True, preexec_fn=take_terminal)
        os.close(slave)
        self.output = b""

    def read_available(self, wait):
        ready, _, _ = select.select([self.master], [], [], wait)
        if not ready:
            return False
        try:
            chunk = os.read(self.master, 4096)
        except OSError:  # the terminal closed: the game has ended
            chunk = b""
        self.output += chunk
        return bool(chunk)

    def read_until(self, predicate, limit):
        deadline = time.monotonic() + limit
        while not predicate(self.output) and time.monotonic() < deadline:
            if not self.read_available(0.2) and self.proc.poll() is not None:
                break
        return predicate(self.output)

    def stderr_text(self):
        self.stderr_file.seek(0)
        return self.stderr_file.read()

    def describe(self):
        return (f"terminal output:\n{self.output.decode(errors='replace')}\n"
                f"standard error:\n{self.stderr_text()}")

    def stop(self):
        if self.proc.poll() is None:
            os.killpg(self.proc.pid, signal.SIGKILL)
            self.proc.wait()
        os.close(self.master)
        self.stderr_file.close()


def report_complete(output):
    end = output.find(REPORT_END)
    return end >= 0 and SEPARATOR in output[end:]


class InstalledGameTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.xvfb, display = start_xvfb()
        cls.env = dict(os.environ, DISPLAY=display, LIBGL_ALWAYS_SOFTWARE="1")
        cls.env.pop("XAUTHORITY", None)

    @classmethod
    def tearDownClass(cls):
        cls.xvfb.terminate()
        cls.xvfb.wait()

    def xdotool(self, *args):
        return subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True,
                              timeout=STEP_LIMIT)

    def visible_windows(self, name_pattern):
        found = self.xdotool("search", "--onlyvisible", "--name", name_pattern)
        return found.stdout.split()

    def window_names(self):
        names = []
        for window in self.visible_windows("."):
            names.append(self.xdotool("getwindowname", window).stdout.strip())
        return names

    def is_full_screen(self, window):
        screen = self.xdotool("getdisplaygeometry").stdout.split()
        shell = self.xdotool("getwindowgeometry", "--shell", window).stdout
        size = dict(line.split("=", 1) for line in shell.split() if "=" in line)
        return [size.get("WIDTH"), size.get("HEIGHT")] == screen

    def wait_for_play(self, game):
        """Waits until the game window is full screen, which it becomes only
        after both textures are loaded, or until an error box shows up."""
        deadline = time.monotonic() + START_LIMIT
        while time.monotonic() < deadline and game.proc.poll() is None:
            game.read_available(0.2)
            if self.visible_windows(f"^{ERROR_CAPTION}$"):
                return None
            windows = self.visible_windows(f"^{WINDOW_TITLE}$")
            if windows and self.is_full_screen(windows[0]):
                return windows[0]
        return None

    def play_and_quit(self, launcher, root):
        elsewhere = os.path.join(root, "elsewhere")
        os.makedirs(elsewhere, exist_ok=True)
        game = RunningGame(launcher, elsewhere, self.env, os.path.join(root, "stderr.txt"))
        try:
            window = self.wait_for_play(game)
            if window is None:
                self.fail(f"expected the full-screen window {WINDOW_TITLE!r} and no "
                          f"{ERROR_CAPTION!r} box, got the windows {self.window_names()} "
                          f"(game status {game.proc.poll()}); {game.describe()}")
            self.xdotool("windowfocus", "--sync", window)
            self.xdotool("key", "q")
            self.assertTrue(game.read_until(report_complete, STEP_LIMIT),
                            f"expected the report after q, got none; {game.describe()}")
            self.assertIsNone(game.proc.poll(),
                              f"expected the game to wait for a key after the report, "
                              f"got an exit with status {game.proc.poll()}")
            os.write(game.master, b" ")
            status = game.proc.wait(timeout=STEP_LIMIT)
            self.assertEqual(status, 0, f"expected exit status 0, got {status}; {game.describe()}")
            for wanted in (b"Loading complete.", b"#                    Kelvaron 2.1"):
                self.assertIn(wanted, game.output,
                              f"expected {wanted!r} on the terminal; {game.describe()}")
            self.assertNotIn(LOAD_FAILURE, game.stderr_text(),
                             f"expected the textures to load; {game.describe()}")
        finally:
            game.stop()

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
