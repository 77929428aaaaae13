#!/usr/bin/env python3
"""The installed game, started the way a player starts it.

Installs the game five ways: unpacked from the Debian package (the install
tests' shared fixture), into a prefix, through DESTDIR, into a prefix that
is then moved and reached through a symbolic link, and by hand as the README
says (the release preset built in an export of the tree, installed into
~/.local of a fresh home with Debian's /etc/skel files). Each installed
launcher is started from an empty folder under a private Xvfb with a pty as
its terminal (the ~/.local one through a login shell, by the name the
desktop entry gives, as a desktop session would); the test checks that the
textures load, the window comes up, "q" ends the game with the report, and
a key on the terminal ends the process with status 0. The hand install is
then removed as the README says, leaving nothing of the game behind.

Also checks where the launcher lands for each kind of prefix, and that a
login shell's PATH holds the games folders for a normal user and not for
root.

Usage: installed_game_test.py --build BUILD_DIR --package PACKAGE_DIR --source SOURCE_DIR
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

import package_build

WINDOW_TITLE = "Kelvaron 2"
ERROR_CAPTION = "Error"
LOAD_FAILURE = "Failed to open DIB file"
REPORT_END = b"#         Denoted to Birth day of my sister.        #"
SEPARATOR = b"-" * 53

# Bounds on waits, so that a hung game fails the test instead of stalling
# it; none of them measures speed.
START_LIMIT = 120
STEP_LIMIT = 60
BUILD_LIMIT = 600

NOBODY = 65534  # Debian's unprivileged user and group, for what a normal user sees
ARGS = None
RELEASE_BUILD = None  # the README's build by hand, made once for every test here


def run_checked(command, env=None, cwd=None, limit=STEP_LIMIT):
    done = subprocess.run(command, env=env, cwd=cwd, capture_output=True, text=True,
                          timeout=limit)
    if done.returncode != 0:
        raise AssertionError(
            f"expected {' '.join(command)} to succeed, got status {done.returncode}:\n"
            f"{done.stdout}{done.stderr}")
    return done.stdout


def fresh_home(root):
    """A home folder as Debian makes one for a new user."""
    home = os.path.join(root, "home")
    shutil.copytree("/etc/skel", home, symlinks=True)
    return home


def login_shell(home, command, extra_env=()):
    """command run by bash as a login shell of a user with that home, with
    nothing of the test's own environment but what extra_env adds."""
    env = ["HOME=" + home, "TERM=xterm", *extra_env]
    return ["env", "-i", *env, "bash", "--login", "-c", command]


def started_directly(launcher):
    """An install's launcher, and the command that starts it: itself."""
    return launcher, [launcher]


def install_from_package(root):
    tree = os.path.join(root, "unpacked")
    run_checked(["dpkg-deb", "-x", package_build.built_file(ARGS.package, "kelvaron_*.deb"),
                 tree])
    return started_directly(os.path.join(tree, "usr", "games", "kelvaron"))


def install_into_prefix(root):
    prefix = os.path.join(root, "prefix")
    run_checked(["cmake", "--install", ARGS.build, "--prefix", prefix])
    return started_directly(os.path.join(prefix, "bin", "kelvaron"))


def install_with_destdir(root):
    # A prefix that exists nowhere: if DESTDIR were ignored, it would appear.
    prefix = f"/opt/kelvaron-destdir-test-{os.getpid()}"
    stage = os.path.join(root, "stage")
    run_checked(["cmake", "--install", ARGS.build, "--prefix", prefix],
                env=dict(os.environ, DESTDIR=stage))
    if os.path.exists(prefix):
        raise AssertionError(f"expected nothing installed outside DESTDIR, got {prefix}")
    return started_directly(os.path.join(stage + prefix, "bin", "kelvaron"))


def install_then_move(root):
    first = os.path.join(root, "first")
    run_checked(["cmake", "--install", ARGS.build, "--prefix", first])
    moved = os.path.join(root, "moved tree", "kelvaron")  # a space, for the quoting
    os.makedirs(os.path.dirname(moved))
    shutil.move(first, moved)
    link_dir = os.path.join(root, "bin")
    os.makedirs(link_dir)
    link = os.path.join(link_dir, "kelvaron")
    os.symlink(os.path.join(moved, "bin", "kelvaron"), link)
    return started_directly(link)


def build_release_preset(root):
    """The README's build by hand, in an export of the tree; returns its
    build folder."""
    tree = os.path.join(root, "kelvaron")
    package_build.export_tree(ARGS.source, tree)
    run_checked(["cmake", "--preset", "release"], cwd=tree, limit=BUILD_LIMIT)
    run_checked(["cmake", "--build", "--preset", "release", "-j", "4"], cwd=tree,
                limit=BUILD_LIMIT)
    return os.path.join(tree, "build", "release")


def desktop_exec(entry):
    with open(entry, encoding="utf-8") as text:
        keys = dict(line.rstrip("\n").split("=", 1) for line in text if "=" in line)
    return keys["Exec"]


def install_by_hand_into_home(root):
    """cmake --install … --prefix ~/.local, as the README says; the game is
    started by a login shell running the desktop entry's Exec line."""
    home = fresh_home(root)
    local = os.path.join(home, ".local")
    run_checked(["cmake", "--install", RELEASE_BUILD, "--prefix", local])
    found = run_checked(login_shell(home, "command -v kelvaron")).strip()
    expected = os.path.join(local, "bin", "kelvaron")
    if found != expected:
        raise AssertionError(f"expected a login shell to find the launcher at {expected}, "
                             f"got {found!r}")
    entry = desktop_exec(os.path.join(local, "share", "applications", "kelvaron.desktop"))
    display = ["DISPLAY=" + os.environ["DISPLAY"], "LIBGL_ALWAYS_SOFTWARE=1"]
    return found, login_shell(home, f"exec {entry}", display)


INSTALLS = [
    ("unpacked from the Debian package", install_from_package),
    ("into a prefix", install_into_prefix),
    ("with DESTDIR", install_with_destdir),
    ("moved after install, started through a symbolic link", install_then_move),
    ("by hand into ~/.local, started by a login shell", install_by_hand_into_home),
]

# The launcher's folder for each kind of prefix: games/ only where Debian
# puts the games folder on a normal user's PATH.
LAUNCHER_FOLDERS = [
    ("/usr", "games"),
    ("/usr/", "games"),
    ("/usr/local", "games"),
    ("/usr//local/", "games"),
    ("/usr/localgames", "bin"),
    ("/usr/share", "bin"),
    ("/opt/kelvaron", "bin"),
    ("/home/player/.local", "bin"),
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

    def __init__(self, command, cwd, env, stderr_path):
        self.master, slave = os.openpty()
        self.stderr_file = open(stderr_path, "w+")
        self.proc = subprocess.Popen(
            command, cwd=cwd, env=env, stdin=slave, stdout=slave, stderr=self.stderr_file,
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


def files_and_game_folders(top):
    """Every file under top, and every folder there named for the game."""
    files, folders = [], []
    for folder, names, file_names in os.walk(top):
        files += [os.path.join(folder, name) for name in file_names]
        folders += [os.path.join(folder, name) for name in names if name == "kelvaron"]
    return sorted(files), sorted(folders)


class InstalledGameTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        global RELEASE_BUILD
        cls.work = tempfile.TemporaryDirectory()
        RELEASE_BUILD = build_release_preset(cls.work.name)
        cls.xvfb, display = start_xvfb()
        cls.env = dict(os.environ, DISPLAY=display, LIBGL_ALWAYS_SOFTWARE="1")
        cls.env.pop("XAUTHORITY", None)
        os.environ["DISPLAY"] = display

    @classmethod
    def tearDownClass(cls):
        cls.xvfb.terminate()
        cls.xvfb.wait()
        cls.work.cleanup()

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

    def play_and_quit(self, command, root):
        elsewhere = os.path.join(root, "elsewhere")
        os.makedirs(elsewhere, exist_ok=True)
        game = RunningGame(command, elsewhere, self.env, os.path.join(root, "stderr.txt"))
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
                launcher, command = install(root)
                self.assertTrue(os.access(launcher, os.X_OK),
                                f"expected an executable launcher at {launcher}, got none")
                self.play_and_quit(command, root)

    def test_hand_install_is_removed_as_the_readme_says(self):
        with tempfile.TemporaryDirectory() as root:
            home = fresh_home(root)
            local = os.path.join(home, ".local")
            manifest = os.path.join(RELEASE_BUILD, "install_manifest.txt")
            run_checked(["cmake", "--install", RELEASE_BUILD, "--prefix", local])
            files, folders = files_and_game_folders(local)
            self.assertTrue(files and folders, f"expected the game installed in {local}, got "
                                               f"the files {files} and the folders {folders}")
            run_checked(["sh", "-c", "xargs -d '\\n' rm -f -- < \"$1\"", "sh", manifest])
            run_checked(["rmdir", os.path.join(local, "libexec", "kelvaron"),
                         os.path.join(local, "share", "games", "kelvaron")])
            self.assertEqual(files_and_game_folders(local), ([], []),
                             f"expected no file and no folder of the game left in {local}")
            found = subprocess.run(login_shell(home, "command -v kelvaron"), capture_output=True,
                                   text=True, timeout=STEP_LIMIT)
            self.assertEqual((found.returncode, found.stdout), (1, ""),
                             "expected a login shell to find no kelvaron any more")

    def test_launcher_folder_follows_the_prefix(self):
        env = {key: value for key, value in self.env.items() if key != "DISPLAY"}
        for prefix, folder in LAUNCHER_FOLDERS:
            with self.subTest(prefix=prefix), tempfile.TemporaryDirectory() as stage:
                run_checked(["cmake", "--install", ARGS.build, "--prefix", prefix],
                            env=dict(os.environ, DESTDIR=stage))
                launchers = sorted(os.path.relpath(os.path.join(path, name), stage)
                                   for path, _, names in os.walk(stage)
                                   for name in names if name == "kelvaron"
                                   and os.path.basename(path) in ("bin", "games"))
                expected = os.path.normpath(os.path.join(prefix, folder, "kelvaron")).lstrip("/")
                self.assertEqual(launchers, [expected],
                                 f"expected the launcher of prefix {prefix} in {folder}/")
                # Without a display the program stops at GLUT's start, after
                # the maze: its progress lines show the launcher found it.
                done = subprocess.run([os.path.join(stage, expected)], env=env, cwd=stage,
                                      stdin=subprocess.DEVNULL, capture_output=True, text=True,
                                      timeout=STEP_LIMIT)
                self.assertIn("Loading complete.", done.stdout,
                              f"expected the launcher in {folder}/ to start the program, got "
                              f"status {done.returncode}:\n{done.stdout}{done.stderr}")

    def test_login_shell_path_holds_the_games_folders_for_users_not_root(self):
        users = [("a normal user", NOBODY, True)]
        if os.geteuid() == 0:
            users.append(("root", 0, False))
        elif os.geteuid() != NOBODY:
            users = [("a normal user", os.geteuid(), True)]
        for name, uid, on_path in users:
            with self.subTest(user=name), tempfile.TemporaryDirectory() as root:
                home = fresh_home(root)
                command = login_shell(home, 'printf %s "$PATH"')
                if uid != os.geteuid():
                    os.chmod(root, 0o755)
                    command = ["setpriv", f"--reuid={uid}", f"--regid={uid}", "--clear-groups",
                               *command]
                path = run_checked(command).split(":")
                for folder in ("/usr/games", "/usr/local/games"):
                    self.assertEqual(folder in path, on_path,
                                     f"expected {folder} {'on' if on_path else 'off'} the PATH "
                                     f"of {name}'s login shell, got {path}")


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True, help="the configured and built build folder")
    parser.add_argument("--package", required=True, help="the folder package_build.py built in")
    parser.add_argument("--source", required=True, help="the git checkout, for its export")
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0], "-v", *rest])


if __name__ == "__main__":
    main()
