#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The installed game, started the way a player starts it.

Installs the game five ways: unpacked from the Debian package (the install
tests' shared fixture), into a prefix, through DESTDIR, into a prefix that
is then moved and reached through a symbolic link, and by hand as the README
says (the release preset built in an export of the tree, the fixture
install.release_build, installed into ~/.local of a fresh home with
Debian's /etc/skel files). Each installed
launcher is started through the harness (tests/support/rig) from an empty folder,
on one private X server, in a pty of its own (the ~/.local one through a
login shell, by the name the desktop entry gives, as a desktop session
would); the test checks that the textures load (no message box), the window
comes up full screen, "q" ends the game with the whole quit report, and a
key on the terminal ends the process with status 0; each with the
variable in which the launcher tells the program that its data is missing
left set in the player's environment, which the launcher must clear. The
hand install is then removed as the README says, leaving nothing of the
game behind, and two hand installs must give the same files.

Also checks where the launcher lands for each kind of prefix, and that a
login shell's PATH holds the games folders for a normal user and not for
root.

Usage: installed_game_test.py --build BUILD_DIR --release-build RELEASE_DIR
           --package PACKAGE_DIR --source SOURCE_DIR --data-missing-variable NAME
"""
import functools
import os
import re
import shutil
import subprocess
import tempfile
import unittest

import package_build
import rig

# Bounds on waits, so that a hung game or tool fails the test instead of
# stalling it; none of them measures speed.
STEP_LIMIT = 60
BUILD_LIMIT = 600
GZIP_NAME = 0x08  # FNAME in a gzip header's flags: the original file's name follows

ARGS = rig.options  # the command line's values, once rig.run_tests has read them
# What a GL client needs of the test's X server, and the renderer's threads
# as the rig holds them in a game, as NAME=value.
X_CLIENT_ENVIRONMENT = []


run_checked = functools.partial(package_build.run_checked, limit=STEP_LIMIT)


def left_data_missing():
    """(name, value) of the variable in which the launcher tells the program
    that the data folder is missing, as a player's environment may hold it
    from another session or a script: the launcher must set it afresh, so
    the game plays with its data present."""
    return ARGS.data_missing_variable, "/nowhere/kelvaron-data"


def fresh_home(root):
    """A home folder as Debian makes one for a new user."""
    home = os.path.join(root, "home")
    shutil.copytree("/etc/skel", home, symlinks=True)
    return home


def clean_environment(home, extra_env=()):
    """The command that runs the next with nothing of the test's own
    environment: a user's home, a terminal, and what extra_env adds."""
    return ["env", "-i", "HOME=" + home, "TERM=xterm", *extra_env]


def login_shell(home, command):
    """command run by bash as a login shell of a user with that home."""
    return [*clean_environment(home), "bash", "--login", "-c", command]


def started_directly(launcher):
    """An install's launcher, and how the harness starts it: as it is, as
    (binary, wrapper, args)."""
    return launcher, (launcher, (), ())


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


def desktop_exec(entry):
    with open(entry, encoding="utf-8") as text:
        keys = dict(line.rstrip("\n").split("=", 1) for line in text if "=" in line)
    return keys["Exec"]


def install_by_hand_into_home(root):
    """cmake --install … --prefix ~/.local, as the README says; the game is
    started by a login shell running the desktop entry's Exec line."""
    home = fresh_home(root)
    local = os.path.join(home, ".local")
    run_checked(["cmake", "--install", ARGS.release_build, "--prefix", local])
    found = run_checked(login_shell(home, "command -v kelvaron")).strip()
    expected = os.path.join(local, "bin", "kelvaron")
    if found != expected:
        raise AssertionError(f"expected a login shell to find the launcher at {expected}, "
                             f"got {found!r}")
    entry = desktop_exec(os.path.join(local, "share", "applications", "kelvaron.desktop"))
    # The login shell execs the launcher, which execs the game: one process.
    left = "=".join(left_data_missing())
    return found, (shutil.which("bash"),
                   clean_environment(home, [*X_CLIENT_ENVIRONMENT, left]),
                   ["--login", "-c", f"exec {entry}"])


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


def files_and_game_folders(top):
    """Every file under top, and every folder there named for the game."""
    files, folders = [], []
    for folder, names, file_names in os.walk(top):
        files += [os.path.join(folder, name) for name in file_names]
        folders += [os.path.join(folder, name) for name in names if name == "kelvaron"]
    return sorted(files), sorted(folders)


def installed_files(top):
    """Every file below top, relative to it, with its mode and contents (a
    symbolic link's target for its contents)."""
    found = {}
    for folder, _, names in os.walk(top):
        for name in names:
            path = os.path.join(folder, name)
            mode = os.lstat(path).st_mode
            if os.path.islink(path):
                contents = os.readlink(path).encode()
            else:
                with open(path, "rb") as data:
                    contents = data.read()
            found[os.path.relpath(path, top)] = (mode, contents)
    return found


def tree_listing(top):
    """Every folder and file below top, relative to it; folders end in /."""
    listing = []
    for folder, names, file_names in os.walk(top):
        here = os.path.relpath(folder, top)
        listing += [os.path.normpath(os.path.join(here, name)) + "/" for name in names]
        listing += [os.path.normpath(os.path.join(here, name)) for name in file_names]
    return sorted(listing)


def readme_block(word):
    """The README's one shell block that mentions word."""
    with open(os.path.join(ARGS.source, "README.md"), encoding="utf-8") as text:
        blocks = re.findall(r"(?ms)^```sh\n(.*?)^```$", text.read())
    found = [block for block in blocks if word in block]
    if len(found) != 1:
        raise AssertionError(f"expected one shell block with {word} in the README, got {found}")
    return found[0]


class InstalledGameTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.x_server = rig.XServer(1024, 768)
        X_CLIENT_ENVIRONMENT[:] = [f"{name}={value}" for name, value
                                   in cls.x_server.environment(
                                       {"LP_NUM_THREADS": rig.game.RENDER_THREADS}).items()]

    @classmethod
    def tearDownClass(cls):
        cls.x_server.stop()

    def play_and_quit(self, start, root):
        binary, wrapper, args = start
        elsewhere = os.path.join(root, "elsewhere")
        os.makedirs(elsewhere, exist_ok=True)
        errors = os.path.join(root, "stderr.txt")
        with rig.start_game(binary, cwd=elsewhere, wrapper=wrapper, args=args,
                            env=dict([left_data_missing()]),
                            x_server=self.x_server, stderr=errors) as game:
            try:
                game.window()  # full screen only once both textures are loaded
                game.key("q")
                output = game.wait_for_report()
                self.assertFalse(game.exited(), "expected the game to wait for a key after "
                                                "the report, got an exit")
                game.send_console_key()
                status = game.wait_exit()
            except rig.RigError as failure:
                with open(errors, encoding="utf-8", errors="replace") as text:
                    self.fail(f"{failure}\nstandard error:\n{text.read()}")
        self.assertEqual(status, 0, f"expected exit status 0, got {status}")
        self.assertEqual(rig.report_problems(rig.report_of(output)), [],
                         f"expected the whole quit report, got:\n{output}")

    def test_installed_launcher_plays_from_another_folder(self):
        for name, install in INSTALLS:
            with self.subTest(install=name), tempfile.TemporaryDirectory() as root:
                launcher, start = install(root)
                self.assertTrue(os.access(launcher, os.X_OK),
                                f"expected an executable launcher at {launcher}, got none")
                self.play_and_quit(start, root)

    def test_hand_install_is_removed_as_the_readme_says(self):
        # The README's own commands, run where its build left the manifest,
        # into a ~/.local that was empty and into one that holds others'
        # files in the folders the game also uses.
        removal = readme_block("install_manifest.txt")
        others = ["bin/other-tool", "share/applications/other.desktop",
                  "share/icons/hicolor/48x48/apps/other.png", "share/man/man1/other.1.gz"]
        for name, before in (("an empty prefix", []), ("a prefix in use", others)):
            with self.subTest(prefix=name), tempfile.TemporaryDirectory() as root:
                home = fresh_home(root)
                local = os.path.join(home, ".local")
                os.makedirs(local)
                for path in before:
                    os.makedirs(os.path.dirname(os.path.join(local, path)), exist_ok=True)
                    open(os.path.join(local, path), "w", encoding="utf-8").close()
                kept = tree_listing(local)
                run_checked(["cmake", "--install", ARGS.release_build, "--prefix", local])
                files, folders = files_and_game_folders(local)
                self.assertTrue(files and folders, f"expected the game installed in {local}, "
                                                   f"got the files {files} and the folders "
                                                   f"{folders}")
                run_checked([*clean_environment(home), "bash", "-e", "-o", "pipefail", "-c",
                             removal], cwd=os.path.dirname(os.path.dirname(ARGS.release_build)))
                self.assertEqual(tree_listing(local), kept,
                                 f"expected {local} as it was before the install")
                # A kelvaron installed elsewhere (a package) may still be found.
                found = subprocess.run(login_shell(home, "command -v kelvaron"),
                                       capture_output=True, text=True, timeout=STEP_LIMIT)
                self.assertFalse(found.stdout.startswith(local + os.sep),
                                 f"expected a login shell to find no kelvaron in {local}, got "
                                 f"{found.stdout!r}")

    def test_hand_install_is_reproducible(self):
        # Two installs of the README's build give the same files. Each writes
        # the manual page afresh and compresses it, which must leave out the
        # page's name and time stamp (gzip -n), as Debian's build does for the
        # package; checked in the header itself, since two installs within
        # one second would share the time stamp.
        trees = []
        with tempfile.TemporaryDirectory() as root:
            for name in ("first", "second"):
                stage = os.path.join(root, name)
                run_checked(["cmake", "--install", ARGS.release_build, "--prefix", "/usr/local"],
                            env=dict(os.environ, DESTDIR=stage))
                trees.append(installed_files(stage))
            self.assertEqual(trees[0], trees[1], "expected two hand installs to be the same")
        compressed = [path for path in trees[0] if path.endswith(".gz")]
        self.assertTrue(compressed, f"expected a compressed manual page, got {sorted(trees[0])}")
        for path in compressed:
            header = trees[0][path][1][:8]
            with self.subTest(file=path):
                self.assertEqual((header[3] & GZIP_NAME, header[4:8]), (0, bytes(4)),
                                 "expected no file name and no time stamp in the gzip header")

    def test_launcher_without_its_data_or_program(self):
        # The program judges its command line: the usage, the version and a
        # usage error need no data; a game does. The launcher names what is
        # missing by its plain path, without "..".
        program_dir = os.path.join(ARGS.build, "src", "shell")
        with tempfile.TemporaryDirectory() as root:
            prefix = os.path.join(os.path.realpath(root), "prefix")
            run_checked(["cmake", "--install", ARGS.build, "--prefix", prefix])
            launcher = os.path.join(prefix, "bin", "kelvaron")
            data = os.path.join(prefix, "share", "games", "kelvaron")
            program = os.path.join(prefix, "libexec", "kelvaron", "kelvaron")
            shutil.rmtree(data)
            no_data = f"kelvaron: the game data folder {data} is missing\n"
            no_program = f"kelvaron: the game program {program} is missing\n"
            cases = [
                # (what is gone, the arguments, status, standard error, whether
                # standard output is the program's own answer)
                ("data", (), 1, no_data, False),
                ("data", ("--seed", "7"), 1, no_data, False),
                ("data", ("-display", "--help"), 1, no_data, False),  # a display's name
                ("data", ("--help",), 0, "", True),
                ("data", ("-h",), 0, "", True),
                ("data", ("--version",), 0, "", True),
                ("data", ("--seed", "7", "-display", ":5", "--version"), 0, "", True),
                ("data", ("--bogus", "--version"), 2, None, True),
                ("data", ("--bogus",), 2, None, True),
                ("data", ("--seed",), 2, None, True),
                ("data", ("--seed", "-display"), 2, None, True),  # the seed is bad
                ("program", ("--version",), 127, no_program, False),
            ]
            for gone, args, status, errors, as_program in cases:
                if gone == "program" and os.path.exists(program):
                    os.remove(program)
                with self.subTest(gone=gone, args=args):
                    done = subprocess.run([launcher, *args], cwd=root, stdin=subprocess.DEVNULL,
                                          capture_output=True, text=True, timeout=STEP_LIMIT)
                    self.assertEqual(done.returncode, status,
                                     f"expected status {status}, got {done.returncode}:\n"
                                     f"{done.stdout}{done.stderr}")
                    if errors is not None:
                        self.assertEqual(done.stderr, errors, "expected the launcher's message")
                    if as_program:
                        direct = subprocess.run([os.path.join(program_dir, "kelvaron"), *args],
                                                cwd=root, stdin=subprocess.DEVNULL,
                                                capture_output=True, text=True,
                                                timeout=STEP_LIMIT)
                        self.assertEqual((done.stdout, done.stderr),
                                         (direct.stdout, direct.stderr),
                                         "expected the program's own answer")
                    else:
                        self.assertEqual(done.stdout, "", "expected nothing on standard output")

    def test_tools_play_without_assets_says_what_is_missing(self):
        # In the tree the README's build by hand was made in, so nothing is
        # built again; its assets/ taken away for the test's length.
        tree = os.path.dirname(os.path.dirname(ARGS.release_build))
        assets = os.path.join(tree, "assets")
        os.rename(assets, assets + ".away")
        self.addCleanup(os.rename, assets + ".away", assets)
        env = {key: value for key, value in os.environ.items() if key != "DISPLAY"}
        program = os.path.join(ARGS.release_build, "src", "shell", "kelvaron")
        usage = run_checked([program, "--help"])
        no_data = f"kelvaron: the game data folder {assets} is missing\n"
        # the arguments, status, what standard output ends with, and standard
        # error's last line
        cases = [((), 1, "", no_data), (("--help",), 0, usage, "")]
        for args, status, out, last_line in cases:
            with self.subTest(args=args):
                done = subprocess.run([os.path.join(tree, "tools", "play"), *args], env=env,
                                      cwd=tree, stdin=subprocess.DEVNULL, capture_output=True,
                                      text=True, timeout=BUILD_LIMIT)
                described = (f"status {done.returncode}, standard output:\n{done.stdout}\n"
                             f"standard error:\n{done.stderr}")
                self.assertEqual(done.returncode, status, f"expected status {status}, got "
                                 f"{described}")
                self.assertTrue(done.stdout.endswith(out) and rig.LOADING not in done.stdout,
                                f"expected the program's own answer and no game, got {described}")
                self.assertRegex(done.stderr, r"assets/ is missing.*\n.*fresh clone",
                                 f"expected the script to name assets/ and a fresh clone, got "
                                 f"{described}")
                self.assertTrue(done.stderr.endswith(last_line),
                                f"expected standard error to end with {last_line!r}, got "
                                f"{described}")

    def test_launcher_folder_follows_the_prefix(self):
        env = {key: value for key, value in os.environ.items() if key != "DISPLAY"}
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
                self.assertIn(rig.LOADED, done.stdout,
                              f"expected the launcher in {folder}/ to start the program, got "
                              f"status {done.returncode}:\n{done.stdout}{done.stderr}")

    def test_login_shell_path_holds_the_games_folders_for_users_not_root(self):
        users = [("a normal user", package_build.NOBODY, True)]
        if os.geteuid() == 0:
            users.append(("root", 0, False))
        elif os.geteuid() != package_build.NOBODY:
            users = [("a normal user", os.geteuid(), True)]
        for name, uid, on_path in users:
            with self.subTest(user=name), tempfile.TemporaryDirectory() as root:
                home = fresh_home(root)
                command = login_shell(home, 'printf %s "$PATH"')
                if uid != os.geteuid():
                    os.chmod(root, 0o755)
                    command = package_build.as_user(uid, command)
                path = run_checked(command).split(":")
                for folder in ("/usr/games", "/usr/local/games"):
                    self.assertEqual(folder in path, on_path,
                                     f"expected {folder} {'on' if on_path else 'off'} the PATH "
                                     f"of {name}'s login shell, got {path}")


if __name__ == "__main__":
    rig.run_tests(__doc__, ("build", "release_build", "package", "source",
                            "data_missing_variable"))
