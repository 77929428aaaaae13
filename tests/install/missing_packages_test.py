#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""tools/play and tools/test on a machine where packages are missing and the
user has no sudo, as on a minimal Debian, or one that sudo refuses.

Each case copies the two scripts and tools/packages.sh into an empty folder
(so that nothing can be built if a script goes on), takes packages away from
dpkg's view of the machine (a copy of its status file without them, through
DPKG_ADMINDIR, which dpkg-query reads), and runs the script as a normal user
with every command of the PATH but sudo. The script must name the missing
packages, print the exact commands to run as root, and exit with status 1
before building anything.

Usage: missing_packages_test.py --source SOURCE_DIR
"""
import os
import re
import shutil
import subprocess
import tempfile
import unittest

import package_build
import rig

LIMIT = 120  # seconds a script may take to give up, before the test gives up on it
STATUS = "/var/lib/dpkg/status"
ARGS = rig.options  # the command line's values, once rig.run_tests has read them

# Which script runs, which packages it finds missing, and which of the lists
# in tools/packages.sh it installs from.
CASES = [
    ("play", ["librsvg2-bin"], ["PLAY_PACKAGES"]),
    ("test", ["xserver-xephyr"], ["PLAY_PACKAGES", "TEST_PACKAGES"]),
    ("test", ["cmake", "lintian"], ["PLAY_PACKAGES", "TEST_PACKAGES"]),
]


def listed_packages(lists):
    """The packages the named lists of tools/packages.sh hold, in order."""
    script = os.path.join(ARGS.source, "tools", "packages.sh")
    names = " ".join(f'"${{{name}[@]}}"' for name in lists)
    done = subprocess.run(["bash", "-c", f'source "$1"; printf "%s\\n" {names}', "bash", script],
                          capture_output=True, text=True, timeout=LIMIT, check=True)
    return done.stdout.split()


def status_without(packages, admindir):
    """A dpkg data folder whose status file lacks the given packages."""
    with open(STATUS, encoding="utf-8") as text:
        stanzas = re.split(r"\n\n+", text.read().strip())
    kept = [s for s in stanzas if re.match(r"Package: (\S+)", s).group(1) not in packages]
    for folder in ("info", "updates", "triggers"):
        os.makedirs(os.path.join(admindir, folder))
    with open(os.path.join(admindir, "status"), "w", encoding="utf-8") as text:
        text.write("\n\n".join(kept) + "\n")
    installed = set()
    for stanza in kept:
        if re.search(r"(?m)^Status: install ok installed$", stanza):
            installed.add(re.match(r"Package: (\S+)", stanza).group(1))
    return installed


def copy_scripts(root):
    os.chmod(root, 0o755)
    os.makedirs(os.path.join(root, "tools"))
    for name in ("play", "test", "packages.sh"):
        shutil.copy2(os.path.join(ARGS.source, "tools", name), os.path.join(root, "tools", name))


class MissingPackagesTest(unittest.TestCase):
    def run_as_user_without_sudo(self, root, script, admindir):
        env = {"PATH": package_build.path_without(os.path.join(root, "path"), "sudo"),
               "HOME": os.path.join(root, "home"), "DPKG_ADMINDIR": admindir, "LC_ALL": "C.UTF-8"}
        os.makedirs(env["HOME"])
        command = [os.path.join(root, "tools", script)]
        if os.geteuid() == 0:
            package_build.give_to(package_build.NOBODY, root)
            command = package_build.as_user(package_build.NOBODY, command)
        return subprocess.run(command, env=env, cwd=root, stdin=subprocess.DEVNULL,
                              capture_output=True, text=True, timeout=LIMIT)

    def test_scripts_print_the_commands_for_root_and_stop(self):
        for script, taken, lists in CASES:
            with self.subTest(script=script, missing=taken), \
                    tempfile.TemporaryDirectory() as root:
                copy_scripts(root)
                admindir = os.path.join(root, "dpkg")
                installed = status_without(taken, admindir)
                missing = [name for name in listed_packages(lists) if name not in installed]
                done = self.run_as_user_without_sudo(root, script, admindir)
                lines, described = self.shown_the_commands_for_root(done, missing)
                self.assertRegex(lines[0], rf"missing: {re.escape(' '.join(missing))}$",
                                 f"expected the first line to name the missing packages, "
                                 f"got {described}")
                self.assertNotIn("sudo:", done.stderr, f"expected no call of sudo, got {described}")
                self.assertEqual(sorted(os.listdir(root)), ["dpkg", "home", "path", "tools"],
                                 "expected the script to stop before building anything")

    def shown_the_commands_for_root(self, done, missing):
        """The script ended with status 1 and the two commands for root;
        its lines of standard error and a description of what it did."""
        described = (f"status {done.returncode}, standard output:\n{done.stdout}\n"
                     f"standard error:\n{done.stderr}")
        self.assertEqual(done.returncode, 1, f"expected status 1, got {described}")
        lines = [line.strip() for line in done.stderr.splitlines()]
        for wanted in ("apt-get update",
                       "apt-get install --no-install-recommends " + " ".join(missing)):
            self.assertIn(wanted, lines, f"expected the line {wanted!r}, got {described}")
        return lines, described

    def test_a_user_sudo_refuses_is_shown_the_commands(self):
        # Debian's nobody, in no sudoers file, with sudo on the PATH and no
        # terminal to be asked on (a session of its own, so that sudo cannot
        # reach the terminal the suite was started from).
        if os.geteuid() != 0:
            self.skipTest("needs root, to run the script as a user that sudo refuses")
        sudo = shutil.which("sudo")
        self.assertIsNotNone(sudo, "expected sudo (in TEST_PACKAGES) on the PATH")
        allowed = subprocess.run([sudo, "-l", "-U", "nobody"], capture_output=True, text=True,
                                 timeout=LIMIT)
        self.assertIn("not allowed", allowed.stdout,
                      f"expected sudo to refuse nobody, got:\n{allowed.stdout}{allowed.stderr}")
        with tempfile.TemporaryDirectory() as root:
            copy_scripts(root)
            admindir = os.path.join(root, "dpkg")
            installed = status_without(["librsvg2-bin"], admindir)
            missing = [name for name in listed_packages(["PLAY_PACKAGES"])
                       if name not in installed]
            os.makedirs(os.path.join(root, "home"))
            package_build.give_to(package_build.NOBODY, root)
            env = {"PATH": os.environ["PATH"], "HOME": os.path.join(root, "home"),
                   "DPKG_ADMINDIR": admindir, "LC_ALL": "C.UTF-8"}
            command = package_build.as_user(package_build.NOBODY,
                                            [os.path.join(root, "tools", "play")])
            done = subprocess.run(command, env=env, cwd=root, stdin=subprocess.DEVNULL,
                                  capture_output=True, text=True, timeout=LIMIT,
                                  start_new_session=True)
            self.shown_the_commands_for_root(done, missing)
            self.assertEqual(sorted(os.listdir(root)), ["dpkg", "home", "tools"],
                             "expected the script to stop before building anything")


if __name__ == "__main__":
    rig.run_tests(__doc__, ("source",))
