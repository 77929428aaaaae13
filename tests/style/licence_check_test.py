#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""check_licence on a small repository of files of every kind, right and
wrong: it must name exactly the files at fault.

Usage: licence_check_test.py --check CHECK_LICENCE
"""
import os
import subprocess
import tempfile
import unittest

import rig

ARGS = rig.options  # the command line's values, once rig.run_tests has read them
LINE = "SPDX-License-Identifier: MIT"

# Path, content, and whether check_licence must name the file.
FILES = [
    ("src/good.cpp", f"// {LINE}\n// What it owns.\n", False),
    ("src/bare.cpp", "// What it owns.\n", True),
    ("src/late.h", f"// What it owns.\n// {LINE}\n", True),
    ("src/other_licence.h", "// SPDX-License-Identifier: GPL-2.0-only\n", True),
    ("src/probe.c", f"/* {LINE} */\n", False),
    ("src/probe_unclosed.c", f"/* {LINE}\n", True),
    ("tools/script", f"#!/usr/bin/env python3\n# {LINE}\n", False),
    ("tools/script_first", f"# {LINE}\n#!/bin/sh\n", True),
    ("tools/script_late", "#!/bin/sh\n# Does a thing.\n# " + LINE + "\n", True),
    ("tools/helper.sh", f"# {LINE}\nhelper() {{ :; }}\n", False),
    ("CMakeLists.txt", f"# {LINE}\nproject(x)\n", False),
    ("deep/folder/CMakeLists.txt", "add_subdirectory(y)\n", True),
    ("cmake/Rules.cmake", "include(x)\n", True),
    ("data/entry.desktop", f"# {LINE}\n[Desktop Entry]\n", False),
    ("data/meta.xml", f'<?xml version="1.0"?>\n<!-- {LINE} -->\n<c/>\n', False),
    ("data/meta_after_root.xml", f'<?xml version="1.0"?>\n<c/>\n<!-- {LINE} -->\n', True),
    ("data/icon.svg", f"<!-- {LINE} -->\n<svg/>\n", False),
    # Software-centre metadata is under CC0-1.0, as its metadata_license says.
    ("data/game.metainfo.xml",
     '<?xml version="1.0"?>\n<!-- SPDX-License-Identifier: CC0-1.0 -->\n<c/>\n', False),
    ("data/other.metainfo.xml", f'<?xml version="1.0"?>\n<!-- {LINE} -->\n<c/>\n', True),
    ("data/page.6.in", f'.\\" {LINE}\n.TH X 6\n', False),
    ("data/page_plain.6", ".TH X 6\n", True),
    ("README.md", f"<!-- {LINE} -->\n# X\n", False),
    ("docs/notes.md", "# Notes\n", True),
    (".gitignore", "/build/\n", True),
    ("debian/control", f"# {LINE}\nSource: x\n", False),
    ("debian/rules", f"#!/usr/bin/make -f\n# {LINE}\n", False),
    ("debian/changelog", "x (1) unstable; urgency=medium\n", False),
    ("debian/source/format", "3.0 (native)\n", False),
    ("CMakePresets.json", "{}\n", False),
    ("assets/1.bmp", "BM\0\0", False),
    ("fuzz/merged/0123abcd", "\0\1\2", False),
    ("LICENSE", "MIT License\n", False),
    ("data/table.weird", f"# {LINE}\n", True),
]


def run_check(root):
    return subprocess.run([ARGS.check, root], capture_output=True, text=True, timeout=60)


class CheckLicenceTest(unittest.TestCase):
    def test_names_exactly_the_files_at_fault(self):
        with tempfile.TemporaryDirectory() as root:
            subprocess.run(["git", "init", "-q", root], check=True, timeout=60)
            for path, content, _ in FILES:
                os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
                with open(os.path.join(root, path), "w", encoding="utf-8") as text:
                    text.write(content)
            # An untracked file is no part of the tree, whatever it holds.
            with open(os.path.join(root, "untracked.cpp"), "w", encoding="utf-8") as text:
                text.write("int x;\n")
            subprocess.run(["git", "-C", root, "add", *[path for path, _, _ in FILES]],
                           check=True, timeout=60)
            done = run_check(root)
            named = {line.split(":", 1)[0] for line in done.stdout.splitlines()}
            for path, _, faulty in FILES:
                with self.subTest(path=path):
                    self.assertEqual(path in named, faulty,
                                     f"expected check_licence {'to' if faulty else 'not to'} "
                                     f"name {path}, got:\n{done.stdout}{done.stderr}")
            self.assertNotIn("untracked.cpp", named, "expected untracked files to be left alone")
            self.assertEqual(done.returncode, 1, f"expected status 1, got {done.returncode}")

    def test_passes_a_tree_without_faults(self):
        with tempfile.TemporaryDirectory() as root:
            subprocess.run(["git", "init", "-q", root], check=True, timeout=60)
            good = [(path, content) for path, content, faulty in FILES if not faulty]
            for path, content in good:
                os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
                with open(os.path.join(root, path), "w", encoding="utf-8") as text:
                    text.write(content)
            subprocess.run(["git", "-C", root, "add", *[path for path, _ in good]], check=True,
                           timeout=60)
            done = run_check(root)
            self.assertEqual((done.returncode, done.stdout), (0, ""),
                             f"expected no fault in a tree of good files, got:\n{done.stderr}")


if __name__ == "__main__":
    rig.run_tests(__doc__, ("check",))
