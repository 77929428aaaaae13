#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""check_style's cppcheck check on one-file projects: it must fail on a
finding and name it, pass a clean file with whatever options this cppcheck
takes, and fail when cppcheck cannot run at all.

Usage: cppcheck_check_test.py --check CHECK_STYLE
"""
import json
import os
import subprocess
import tempfile
import unittest

import rig

ARGS = rig.options  # the command line's values, once rig.run_tests has read them

CLEAN = "int main(void)\n{\n    int cells[4] = {0, 0, 0, 0};\n    return cells[3];\n}\n"
OUT_OF_BOUNDS = "int main(void)\n{\n    int cells[4] = {0, 0, 0, 0};\n    return cells[4];\n}\n"

# Source (None: no compile database at all), expected status, and what the
# output must contain.
CASES = [
    ("clean", CLEAN, 0, ""),
    ("a finding", OUT_OF_BOUNDS, 1, "[arrayIndexOutOfBounds]"),
    ("no compile database", None, 1, "cppcheck itself failed"),
]


def project(folder, source):
    if source is None:
        return
    with open(os.path.join(folder, "probe.c"), "w") as out:
        out.write(source)
    entry = {"directory": folder, "command": "cc -c probe.c -o probe.o",
             "file": os.path.join(folder, "probe.c")}
    with open(os.path.join(folder, "compile_commands.json"), "w") as out:
        json.dump([entry], out)


class CppcheckCheck(unittest.TestCase):
    def test_findings_fail_and_clean_files_pass(self):
        for name, source, status, said in CASES:
            with self.subTest(name), tempfile.TemporaryDirectory() as folder:
                project(folder, source)
                done = subprocess.run([ARGS.check, "cppcheck", folder], capture_output=True,
                                      text=True, timeout=120)
                output = done.stdout + done.stderr
                self.assertEqual(done.returncode, status,
                                 f"expected status {status} for {name}, got {done.returncode}:\n"
                                 f"{output}")
                self.assertIn(said, output, f"expected {said!r} in the output for {name}")


if __name__ == "__main__":
    rig.run_tests(__doc__, ("check",))
