#!/usr/bin/env python3
"""The Debian package as a user receives it.

Builds the .deb with CPack from the build folder and checks its control
fields, its dependencies against the libraries the game really links, its
file list with modes and owners, lintian (no error; warnings are printed),
the desktop entry, the manual page, the version in the changelog and the
manual page, and that the launcher of the unpacked tree reaches the program
and the data folder.

Usage: debian_package_test.py --build BUILD_DIR --version VERSION
           --gamesdir DIR --programdir DIR --datadir DIR
           --mandir DIR --docdir DIR --datarootdir DIR
"""
import argparse
import glob
import gzip
import os
import re
import subprocess
import sys
import tempfile
import unittest

LIMIT = 240  # seconds any one tool may take before the test gives up on it
ARGS = None


def run(command, **kwargs):
    return subprocess.run(command, capture_output=True, text=True, timeout=LIMIT, **kwargs)


def run_checked(command, **kwargs):
    done = run(command, **kwargs)
    if done.returncode != 0:
        raise AssertionError(f"expected {' '.join(command)} to succeed, got status "
                             f"{done.returncode}:\n{done.stdout}{done.stderr}")
    return done.stdout


def in_usr(*parts):
    return os.path.normpath(os.path.join("usr", *parts))


def depends_names(depends):
    """Every package named in a Depends field, alternatives included."""
    names = set()
    for clause in depends.split(","):
        for alternative in clause.split("|"):
            name = alternative.strip().split(" ")[0].split(":")[0]
            if name:
                names.add(name)
    return names


def linked_libraries(binary):
    """The resolved path of each shared library the binary itself names as
    NEEDED (ldd also lists what those libraries need in turn)."""
    needed = re.findall(r"(?m)^\s*NEEDED\s+(\S+)$", run_checked(["objdump", "-p", binary]))
    resolved = dict(re.findall(r"(?m)^\s*(\S+) => (/\S+)", run_checked(["ldd", binary])))
    missing = [name for name in needed if name not in resolved]
    if missing:
        raise AssertionError(f"expected every NEEDED library to resolve, got none for {missing}")
    return [resolved[name] for name in needed]


def owning_package(library):
    listing = run_checked(["dpkg-query", "-S", "*/" + os.path.basename(library)])
    real = os.path.realpath(library)
    for line in listing.splitlines():
        owners, _, path = line.rpartition(": ")
        if os.path.realpath(path) == real:
            return owners.split(",")[0].strip().split(":")[0]
    raise AssertionError(f"expected a package to own {library}, got none in:\n{listing}")


class DebianPackageTest(unittest.TestCase):
    maxDiff = None  # a wrong file list is shown whole

    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.TemporaryDirectory()
        out = os.path.join(cls.work.name, "out")
        run_checked(["cpack", "-G", "DEB", "-B", out], cwd=ARGS.build)
        debs = glob.glob(os.path.join(out, "*.deb"))
        if len(debs) != 1:
            raise AssertionError(f"expected one .deb in {out}, got {debs}")
        cls.deb = debs[0]
        cls.tree = os.path.join(cls.work.name, "tree")
        run_checked(["dpkg-deb", "-x", cls.deb, cls.tree])

    @classmethod
    def tearDownClass(cls):
        cls.work.cleanup()

    def field(self, name):
        return run_checked(["dpkg-deb", "-f", self.deb, name]).strip()

    def unpacked(self, *parts):
        return os.path.join(self.tree, *parts)

    def test_control_fields(self):
        architecture = run_checked(["dpkg", "--print-architecture"]).strip()
        cases = [
            ("Package", lambda value: value == "kelvaron", "kelvaron"),
            ("Version", lambda value: value == ARGS.version, ARGS.version),
            ("Section", lambda value: value == "games", "games"),
            ("Priority", lambda value: value == "optional", "optional"),
            ("Architecture", lambda value: value == architecture, architecture),
            ("Maintainer", lambda value: re.fullmatch(r"[^<>]+ <[^<>@\s]+@[^<>@\s]+>", value),
             "a name and an address"),
            ("Description", lambda value: len(value.splitlines()) > 1,
             "a summary line and a longer text"),
        ]
        for name, fits, expected in cases:
            with self.subTest(field=name):
                value = self.field(name)
                self.assertTrue(fits(value), f"{name}: expected {expected}, got {value!r}")

    def test_depends_name_every_linked_library(self):
        depends = depends_names(self.field("Depends"))
        binary = self.unpacked(in_usr(ARGS.programdir, "kelvaron"))
        wanted = {"libc6", "libglut3.12"}
        wanted.update(owning_package(library) for library in linked_libraries(binary))
        for package in sorted(wanted):
            with self.subTest(package=package):
                self.assertIn(package, depends,
                              f"expected Depends to name {package}, got {sorted(depends)}")

    def test_file_list(self):
        listing = run_checked(["dpkg-deb", "-c", self.deb])
        files, directories = {}, {}
        for line in listing.splitlines():
            mode, owner, _size, _date, _time, path = line.split(None, 5)
            path = os.path.normpath(path)
            with self.subTest(path=path):
                self.assertEqual(owner, "root/root",
                                 f"{path}: expected owner root/root, got {owner}")
            (directories if mode.startswith("d") else files)[path] = mode
        program, data, docs = ARGS.programdir, ARGS.datadir, ARGS.docdir
        share = ARGS.datarootdir
        expected = {
            in_usr(ARGS.gamesdir, "kelvaron"): "-rwxr-xr-x",
            in_usr(program, "kelvaron"): "-rwxr-xr-x",
            in_usr(data, "1.bmp"): "-rw-r--r--",
            in_usr(data, "2.bmp"): "-rw-r--r--",
            in_usr(share, "applications", "kelvaron.desktop"): "-rw-r--r--",
            in_usr(share, "icons", "hicolor", "scalable", "apps", "kelvaron.svg"): "-rw-r--r--",
            in_usr(ARGS.mandir, "man6", "kelvaron.6.gz"): "-rw-r--r--",
            in_usr(docs, "copyright"): "-rw-r--r--",
            in_usr(docs, "changelog.gz"): "-rw-r--r--",
        }
        self.assertEqual(files, expected, "expected exactly these files with these modes")
        for path, mode in directories.items():
            with self.subTest(directory=path):
                self.assertEqual(mode, "drwxr-xr-x", f"{path}: expected drwxr-xr-x, got {mode}")
        self.assertIn(in_usr(ARGS.gamesdir), {"usr/games", "usr/bin"},
                      "expected the launcher where Debian keeps commands")

    def test_lintian_reports_no_error(self):
        command = ["lintian", "--info"]
        if os.geteuid() == 0:
            command.append("--allow-root")
        done = run([*command, self.deb])
        tags = [line for line in done.stdout.splitlines() if re.match(r"[EWIPX]: ", line)]
        for line in tags:
            if line.startswith("W: "):
                print(f"lintian warning: {line}")
        errors = [line for line in tags if line.startswith("E: ")]
        self.assertEqual(errors, [], f"expected no lintian error, got:\n{done.stdout}{done.stderr}")
        self.assertIn(done.returncode, (0, 1), f"expected lintian to run, got:\n{done.stderr}")

    def test_desktop_entry(self):
        entry = self.unpacked(in_usr(ARGS.datarootdir, "applications", "kelvaron.desktop"))
        done = run(["desktop-file-validate", entry])
        self.assertEqual((done.returncode, done.stdout + done.stderr), (0, ""),
                         "expected desktop-file-validate to accept the entry")
        with open(entry, encoding="utf-8") as text:
            keys = dict(line.rstrip("\n").split("=", 1) for line in text if "=" in line)
        cases = [
            ("Type", "Application"),
            ("Exec", "kelvaron"),
            ("Icon", "kelvaron"),
            ("Terminal", "true"),  # the report and the key wait need a console
        ]
        for key, value in cases:
            with self.subTest(key=key):
                self.assertEqual(keys.get(key), value,
                                 f"{key}: expected {value}, got {keys.get(key)}")
        self.assertIn("Game", keys.get("Categories", "").split(";"),
                      f"Categories: expected Game, got {keys.get('Categories')}")

    def test_manual_page(self):
        page = self.unpacked(in_usr(ARGS.mandir, "man6", "kelvaron.6.gz"))
        env = dict(os.environ, LC_ALL="C.UTF-8", MANWIDTH="80", MAN_DISABLE_SECCOMP="1")
        done = run(["man", "--warnings", "-E", "UTF-8", "-l", page], env=env)
        self.assertEqual((done.returncode, done.stderr), (0, ""),
                         "expected the manual page to render without warnings")
        for heading in ("NAME", "SYNOPSIS", "DESCRIPTION", "CONTROLS", "FILES", "EXIT STATUS"):
            with self.subTest(heading=heading):
                self.assertRegex(done.stdout, rf"(?m)^{heading}$", f"expected a {heading} section")
        for name in ("1.bmp", "2.bmp"):
            with self.subTest(file=name):
                self.assertIn(name, done.stdout, f"expected FILES to name {name}")
        with gzip.open(page, "rt", encoding="utf-8") as text:
            header = next(line for line in text if line.startswith(".TH"))
        self.assertIn(f'"Kelvaron {ARGS.version}"', header,
                      f"expected the version {ARGS.version} in the header, got {header!r}")

    def test_changelog_names_the_version(self):
        changelog = self.unpacked(in_usr(ARGS.docdir, "changelog.gz"))
        with gzip.open(changelog, "rt", encoding="utf-8") as text:
            first = text.readline().strip()
        self.assertTrue(first.startswith(f"kelvaron ({ARGS.version})"),
                        f"expected the changelog to open with kelvaron ({ARGS.version}), "
                        f"got {first!r}")

    def test_unpacked_launcher_reaches_program_and_data(self):
        # Without a display the program stops at GLUT's start, after the
        # maze; that it printed the progress lines shows the launcher found
        # it, and it ran only after the launcher had entered the data folder.
        launcher = self.unpacked(in_usr(ARGS.gamesdir, "kelvaron"))
        env = {key: value for key, value in os.environ.items() if key != "DISPLAY"}
        done = run([launcher], env=env, cwd=self.work.name, stdin=subprocess.DEVNULL)
        self.assertIn("Loading complete.", done.stdout,
                      f"expected the program's progress lines, got status {done.returncode}:\n"
                      f"{done.stdout}{done.stderr}")
        self.assertNotIn("data folder", done.stderr, "expected the launcher to find the data")


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--version", required=True)
    for name in ("gamesdir", "programdir", "datadir", "mandir", "docdir", "datarootdir"):
        parser.add_argument(f"--{name}", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0], "-v", *rest])


if __name__ == "__main__":
    main()
