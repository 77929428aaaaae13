#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The Debian package is reproducible: the shared build (package_build.py,
nocheck) and the check build (package_build.py --check, elsewhere, later
file times, as nobody where the tests run as root, with the unit tests run)
give the same .debs byte for byte.

Usage: package_reproducible_test.py --package PACKAGE_DIR --check-package CHECK_DIR
"""
import functools
import glob
import os
import unittest

import package_build
import rig

ARGS = rig.options  # the command line's values, once rig.run_tests has read them

run_checked = functools.partial(package_build.run_checked, limit=60)


def listing_difference(first, second):
    """The entries and checksums that only one of two .debs holds."""
    listings = []
    for deb in (first, second):
        listing = run_checked(["dpkg-deb", "-c", deb]).splitlines()
        sums = run_checked(["sh", "-c", 'dpkg-deb --ctrl-tarfile "$1" | tar -xO ./md5sums',
                            "sh", deb]).splitlines()
        listings.append(set(listing) | set(sums))
    first_only = sorted(listings[0] - listings[1])
    second_only = sorted(listings[1] - listings[0])
    return "\n".join([f"only in the first: {line}" for line in first_only] +
                     [f"only in the second: {line}" for line in second_only])


class PackageReproducibleTest(unittest.TestCase):
    def test_two_builds_with_the_same_date_give_the_same_debs(self):
        firsts = sorted(glob.glob(os.path.join(ARGS.package, "*.deb")))
        self.assertTrue(firsts, f"expected .debs in {ARGS.package}")
        for first in firsts:
            name = os.path.basename(first)
            second = os.path.join(ARGS.check_package, name)
            with self.subTest(deb=name):
                self.assertTrue(os.path.exists(second),
                                f"expected the check build to make {name}, got none")
                with open(first, "rb") as one, open(second, "rb") as two:
                    same = one.read() == two.read()
                if not same:
                    self.fail(f"expected {name} to be the same byte for byte, got:\n" +
                              listing_difference(first, second))


if __name__ == "__main__":
    rig.run_tests(__doc__, ("package", "check_package"))
