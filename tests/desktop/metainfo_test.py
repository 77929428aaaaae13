# SPDX-License-Identifier: MIT
"""The software-centre metadata as installed, beside the desktop entry and
the icons it names, held to AppStream's validator with nothing but the
excused issues. The Debian package excuses the validator's warnings from
lintian with an override that names only the tag, so it would hide any new
issue too: this test, which runs in the package's own build, is what still
sees one. Python's standard library and appstreamcli (appstream).

    metainfo_test.py --build BUILD_DIR --cmake CMAKE
                     [unittest names, e.g. Metainfo.test_only_excused_issues]
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

LIMIT = 120  # seconds for the install or one validation
METAINFO = os.path.join("usr", "share", "metainfo", "kelvaron.metainfo.xml")
# What appstreamcli may say of the metadata, each simply true, by its tag
# (and the tag's argument where the tag alone is too broad): nothing else at
# any level. Debian 12 has AppStream 0.16, Debian 13 AppStream 1.0.
ALLOWED_APPSTREAM_ISSUES = {
    # The id is the game's Debian name: the project owns no domain.
    ("cid-desktopapp-is-not-rdns", None),
    # The project has no homepage (1.0).
    ("url-homepage-missing", None),
    # An id would be a reverse-DNS name too (1.0).
    ("developer-id-missing", None),
    # developer_name stays for 0.16, which reads nothing else (1.0).
    ("developer-name-tag-deprecated", None),
    # The developer element is for 1.0 (0.16).
    ("unknown-tag", "developer"),
}
ISSUE = re.compile(r"\s*[EWIP]: [^:\s]+:[^:\s]+: (\S+)(?: (.*))?$")

options = None


def unexcused_issues(command):
    """The lines of appstreamcli's report (validate or validate-tree) that
    the excused list does not cover, and the whole report; an error raised
    if it reported on nothing."""
    done = subprocess.run(command, capture_output=True, text=True, timeout=LIMIT)
    report = f"status {done.returncode}:\n{done.stdout}{done.stderr}"
    lines = [line for line in done.stdout.splitlines() if re.match(r"\s*[EWIP]: ", line)]
    if "rror" in done.stderr or not (lines or "Validation was successful" in done.stdout):
        raise AssertionError(f"expected appstreamcli to report on the files, got {report}")
    unexcused = []
    for line in lines:
        issue = ISSUE.match(line)
        if not issue or not ({(issue[1], None), issue.groups()} & ALLOWED_APPSTREAM_ISSUES):
            unexcused.append(line.strip())
    return unexcused, report


def tree_issues(tree):
    return unexcused_issues(["appstreamcli", "validate-tree", "--no-net", "--pedantic", tree])


class Metainfo(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory(prefix="kelvaron-metainfo-")
        cls.tree = os.path.join(cls.folder.name, "tree")
        done = subprocess.run([options.cmake, "--install", options.build, "--prefix",
                               os.path.join(cls.tree, "usr")],
                              capture_output=True, text=True, timeout=LIMIT)
        if done.returncode != 0:
            cls.folder.cleanup()
            raise AssertionError(f"expected the build to install, got status "
                                 f"{done.returncode}:\n{done.stdout}{done.stderr}")

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def test_only_excused_issues(self):
        unexcused, report = tree_issues(self.tree)
        allowed = sorted(tag for tag, _ in ALLOWED_APPSTREAM_ISSUES)
        self.assertEqual(unexcused, [], f"expected nothing but {allowed}, got {report}")

    def test_a_broken_metainfo_is_caught(self):
        # What the override would hide from lintian: each must still fail.
        with open(os.path.join(self.tree, METAINFO), encoding="utf-8") as text:
            good = text.read()
        faults = [
            ("without its name", r"\n  <name>[^<]*</name>", ""),
            ("without its summary", r"\n\s*<summary>[^<]*</summary>", ""),
            ("launching a desktop entry that is not there",
             r"kelvaron\.desktop</launchable>", "gone.desktop</launchable>"),
        ]
        for fault, pattern, replacement in faults:
            with self.subTest(fault=fault):
                bad, count = re.subn(pattern, replacement, good, count=1)
                self.assertEqual(count, 1, f"expected {pattern!r} in the metainfo")
                path = os.path.join(self.folder.name, "broken")
                shutil.rmtree(path, ignore_errors=True)
                shutil.copytree(self.tree, path, symlinks=True)
                with open(os.path.join(path, METAINFO), "w", encoding="utf-8") as text:
                    text.write(bad)
                unexcused, report = tree_issues(path)
                self.assertNotEqual(unexcused, [],
                                    f"expected the metainfo {fault} to fail, got {report}")


def main():
    global options
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", required=True, help="the build folder to install from")
    parser.add_argument("--cmake", required=True)
    options, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0], "-v", *rest])


if __name__ == "__main__":
    main()
