#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The export that the package builds start from, in clones as contributors
really have them: files touched but not changed, a clone copied with
cp -a, and, where the tests run as root, a clone that another user owns.

Each case makes a clone of the checkout afresh, changes one tracked file,
deletes another and adds an untracked one, then exports it: the export must
hold exactly the tracked files as they are in the working tree, and the
clone's .git must be left exactly as it was.

Usage: export_test.py --source SOURCE_DIR
"""
import os
import subprocess
import tempfile
import unittest

import package_build
import rig

LIMIT = 120
ARGS = rig.options  # the command line's values, once rig.run_tests has read them


def make_clone(clone):
    """A repository of one commit holding the checkout's tracked files: a
    clone of the checkout, but one that the tests' user owns, whoever owns
    the checkout."""
    package_build.export_tree(ARGS.source, clone)
    for command in (["init", "-q"], ["add", "-A"],
                    ["-c", "user.name=Kelvaron tests", "-c", "user.email=tests@example.invalid",
                     "commit", "-q", "-m", "The checkout's tracked files"]):
        package_build.run_checked(["git", "-C", clone, *command], limit=LIMIT)


def touch_readme(clone):
    os.utime(os.path.join(clone, "README.md"))
    return clone


def copy_with_cp_a(clone):
    copy = clone + "-copy"
    subprocess.run(["cp", "-a", clone, copy], check=True, timeout=LIMIT)
    return copy


def give_to_another_user(clone):
    package_build.give_to(package_build.NOBODY, clone)
    return clone


CLONES = [
    ("a file touched", touch_readme),
    ("copied with cp -a", copy_with_cp_a),
]
if os.geteuid() == 0:
    CLONES.append(("owned by another user, exported by root", give_to_another_user))


def snapshot(folder):
    """Each path below folder with its kind, size, mode, owner and time."""
    state = {}
    for path, names, files in os.walk(folder):
        for name in names + files:
            full = os.path.join(path, name)
            info = os.lstat(full)
            state[os.path.relpath(full, folder)] = (info.st_mode, info.st_size, info.st_uid,
                                                    info.st_mtime_ns)
    return state


def files_below(folder):
    return sorted(os.path.relpath(os.path.join(path, name), folder)
                  for path, _, files in os.walk(folder) for name in files)


class ExportTest(unittest.TestCase):
    def test_export_holds_the_working_tree_and_leaves_git_alone(self):
        for name, prepare in CLONES:
            with self.subTest(clone=name), tempfile.TemporaryDirectory() as root:
                os.chmod(root, 0o755)
                clone = os.path.join(root, "clone")
                make_clone(clone)
                tracked = package_build.run_checked(
                    ["git", "-C", clone, "ls-files", "-z"], limit=LIMIT).split("\0")
                tracked = sorted(path for path in tracked if path)
                with open(os.path.join(clone, "LICENSE"), "a", encoding="utf-8") as text:
                    text.write("\nAn edit not yet committed.\n")
                os.remove(os.path.join(clone, "debian", "changelog"))
                with open(os.path.join(clone, "untracked.txt"), "w", encoding="utf-8") as text:
                    text.write("not for the package\n")
                clone = prepare(clone)
                before = snapshot(os.path.join(clone, ".git"))
                export = os.path.join(root, "export")
                package_build.export_tree(clone, export)
                after = snapshot(os.path.join(clone, ".git"))
                changed = sorted(path for path in before.keys() | after.keys()
                                 if before.get(path) != after.get(path))
                self.assertEqual(changed, [], "expected nothing written into the clone's .git")
                self.assertEqual(files_below(export),
                                 [path for path in tracked if path != "debian/changelog"],
                                 "expected the tracked files that the working tree holds")
                with open(os.path.join(export, "LICENSE"), encoding="utf-8") as text:
                    self.assertTrue(text.read().endswith("An edit not yet committed.\n"),
                                    "expected the working tree's edit in the export")

    def test_a_failed_export_says_why(self):
        with tempfile.TemporaryDirectory() as root:
            with self.assertRaisesRegex(AssertionError, "not a git repository"):
                package_build.export_tree(root, os.path.join(root, "export"))


if __name__ == "__main__":
    rig.run_tests(__doc__, ("source",))
