# SPDX-License-Identifier: MIT
"""The command line of the real game, where no X server is needed: --help,
--version, usage errors, a failed write of the answer, the launcher's word
that the data folder is missing, GLUT's options reaching glutInit, and the
manual page that documents them. The game runs through the harness with
DISPLAY unset (rig.run_without_display), so any step that reached GLUT
would show as GLUT's own "failed to open display" and status 1.

    options_test.py --game BIN --assets DIR --seed-tool BIN --manual PAGE
                    --data-dir DIR --data-missing-variable NAME
                    [unittest names, e.g. Options.test_usage_errors]
"""

import argparse
import os
import re
import subprocess
import sys
import unittest

import rig

NO_DISPLAY = ":99999"  # a display no test machine has
MAN_LIMIT = 60  # seconds for man to lay out the page

# What this script is told beyond the harness's own options.
paths = argparse.Namespace(manual=None, data_dir=None, data_missing_variable=None)


def run_game(*args, stdout=subprocess.PIPE, env_added=None):
    return rig.run_without_display(rig.options.game, args, cwd=rig.options.assets, env=env_added,
                                   stdout=stdout)


def shown(args):
    return " ".join(args) or "(no arguments)"


class Options(unittest.TestCase):

    def test_help_and_version_answer_at_once(self):
        usage = run_game("--help").stdout
        self.assertTrue(usage.startswith("Usage: kelvaron "),
                        f"expected the usage from --help, got {usage!r}")
        cases = [
            (("--help",), usage),
            (("-h",), usage),
            (("--seed", "7", "-display", NO_DISPLAY, "--help"), usage),
            (("--version",), "kelvaron 2.1\n"),
            (("--version", "--bogus"), "kelvaron 2.1\n"),
        ]
        for args, expected in cases:
            with self.subTest(args=shown(args)):
                done = run_game(*args)
                self.assertEqual((done.returncode, done.stdout, done.stderr), (0, expected, ""),
                                 f"expected status 0, the answer alone and nothing on "
                                 f"standard error for {shown(args)}")

    def test_usage_errors_are_one_line_before_anything_else(self):
        cases = [
            (("--bogus",), "'--bogus'"),
            (("maze",), "'maze'"),
            (("--seed",), "--seed"),
            (("--seed", "4294967296"), "'4294967296'"),
            (("--seed", "-1"), "'-1'"),
            (("--seed=12x",), "'12x'"),
            (("-display",), "-display"),
            (("-sync", "-geometry"), "-geometry"),
            (("-display", NO_DISPLAY, "--help!"), "'--help!'"),
            (("--seed", "5", "extra"), "'extra'"),
            (("--seed42",), "'--seed42'"),
            # A C1 control, which many terminals obey, escaped; a letter kept.
            (("\u0440\u009b2J",), "'\u0440\\xc2\\x9b2J'"),
            # A right-to-left override, which would turn the rest of the line round.
            (("--x\u202egnp.",), "'--x\\xe2\\x80\\xaegnp.'"),
        ]
        for args, named in cases:
            with self.subTest(args=shown(args)):
                done = run_game(*args)
                self.assertEqual(done.returncode, 2, f"expected status 2 for {shown(args)}, "
                                 f"got {done.returncode}; standard error {done.stderr!r}")
                self.assertEqual(done.stdout, "", "expected nothing on standard output (no "
                                 "progress lines: the maze is not generated)")
                lines = done.stderr.splitlines(keepends=True)
                self.assertEqual(len(lines), 1, f"expected one line on standard error, "
                                 f"got {lines}")
                line = lines[0]
                self.assertTrue(line.startswith("kelvaron: ") and line.endswith("\n"),
                                f"expected a line that starts 'kelvaron: ', got {line!r}")
                self.assertIn(named, line, f"expected the line to name {named}")
                self.assertIn("kelvaron --help", line, "expected the line to point to --help")

    def test_a_missing_data_folder_is_told_only_when_the_game_is_to_play(self):
        # The launcher's word that the data folder it looked for is missing:
        # the command line is still the program's to judge.
        folder = "/nowhere/share/games/kelvaron"
        missing = {paths.data_missing_variable: folder}
        usage = run_game("--help").stdout
        no_data = f"kelvaron: the game data folder {folder} is missing\n"
        cases = [
            # the arguments, status, standard output, standard error (None: one usage line)
            ((), 1, "", no_data),
            (("--seed", "7", "-display", NO_DISPLAY), 1, "", no_data),
            (("--help",), 0, usage, ""),
            (("--version",), 0, "kelvaron 2.1\n", ""),
            (("--bogus",), 2, "", None),
            (("--seed",), 2, "", None),
        ]
        for args, status, out, errors in cases:
            with self.subTest(args=shown(args)):
                done = run_game(*args, env_added=missing)
                alone = run_game(*args) if errors is None else None
                expected = (status, out, errors if alone is None else alone.stderr)
                self.assertEqual((done.returncode, done.stdout, done.stderr), expected,
                                 f"expected status, standard output and standard error as "
                                 f"given for {shown(args)} with the data folder missing")

    def test_a_failed_write_of_the_answer_exits_one(self):
        for word, what in (("--help", "usage"), ("--version", "version")):
            with self.subTest(option=word), open("/dev/full", "w") as full:
                done = run_game(word, stdout=full)
                self.assertEqual(done.returncode, 1, f"expected status 1 for {word} to /dev/full, "
                                 f"got {done.returncode}")
                expected = f"kelvaron: could not write the {what}: No space left on device\n"
                self.assertEqual(done.stderr, expected, "expected the reason on standard error")

    def test_glut_gets_its_options_as_they_came(self):
        open_failed = f"failed to open display '{NO_DISPLAY}'"
        cases = [
            (("-display", NO_DISPLAY), open_failed),
            (("--seed", "42", "-display", NO_DISPLAY), open_failed),
            (("-sync", "-display", NO_DISPLAY, "--seed=42", "-iconic"), open_failed),
            (("-direct", "-indirect"), "-direct and -indirect cannot be both specified"),
        ]
        for args, glut_says in cases:
            with self.subTest(args=shown(args)):
                done = run_game(*args)
                self.assertEqual(done.returncode, 1, f"expected GLUT's status 1 for "
                                 f"{shown(args)}, got {done.returncode}")
                self.assertEqual(done.stdout, rig.PROGRESS,
                                 "expected the progress lines before GLUT is touched")
                self.assertIn(glut_says, done.stderr, "expected GLUT's own message")
                self.assertTrue(done.stderr.startswith("freeglut "),
                                f"expected only GLUT on standard error, got {done.stderr!r}")

    def test_the_manual_page_documents_the_options_and_the_installed_files(self):
        # man-db's seccomp sandbox refuses what a wrapper preloaded into the
        # build may ask of the kernel (libfaketime's semaphore, under
        # reprotest's time variation), and man then fails: the page is ours
        # and trusted, so it renders without the sandbox.
        env = dict(os.environ, MANWIDTH="80", LC_ALL="C.UTF-8", MAN_DISABLE_SECCOMP="1")
        done = subprocess.run(["man", "--warnings", "-E", "UTF-8", "-l", paths.manual],
                              capture_output=True, text=True, env=env, timeout=MAN_LIMIT)
        self.assertEqual((done.returncode, done.stderr), (0, ""),
                         "expected the manual page to render without warnings")
        page = re.sub(r".\x08", "", done.stdout)  # no overstrike, whatever the pager
        sections = dict(re.findall(r"^([A-Z][A-Z ]+)\n(.*?)(?=^[A-Z][A-Z ]+\n|\Z)", page,
                                   re.MULTILINE | re.DOTALL))
        for name in ("SYNOPSIS", "OPTIONS", "FILES", "EXIT STATUS", "ENVIRONMENT", "SEE ALSO"):
            self.assertIn(name, sections, f"expected a section {name}, got {list(sections)}")
        usage = run_game("--help").stdout.split("Options:\n", 1)[1]
        for option in sorted(set(re.findall(r"(?<![\w-])--?[a-z]+", usage))):
            self.assertRegex(sections["OPTIONS"], rf"(?m)^ {{7}}(.*, )?{re.escape(option)}\b",
                             f"expected the manual page's OPTIONS to describe {option}, "
                             "which --help lists")
        for option in rig.GLUT_OPTIONS:
            self.assertIn(option, sections["OPTIONS"], f"expected GLUT's {option} described")
        for name in ("1.bmp", "2.bmp"):
            path = os.path.join(paths.data_dir, name)
            self.assertIn(path, sections["FILES"], f"expected FILES to give {path}")
        for variable in ("DISPLAY", paths.data_missing_variable):
            self.assertRegex(sections["ENVIRONMENT"], rf"(?m)^ {{7}}{variable}$",
                             f"expected ENVIRONMENT to explain {variable}")
        for status in ("0", "1", "2", "127"):  # 127: the launcher without its program
            self.assertRegex(sections["EXIT STATUS"], rf"(?m)^ {{7}}{status} ",
                             f"expected EXIT STATUS to explain status {status}")


def main():
    # This script's own paths first; the harness reads the rest.
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0], add_help=False)
    parser.add_argument("--manual", required=True)
    parser.add_argument("--data-dir", required=True)
    parser.add_argument("--data-missing-variable", required=True,
                        help="the environment variable with which the launcher tells the "
                             "program that the data folder is missing")
    _, sys.argv[1:] = parser.parse_known_args(namespace=paths)
    rig.run_tests(__doc__)


if __name__ == "__main__":
    main()
