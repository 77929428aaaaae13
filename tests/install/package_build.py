#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The Debian package, built the Debian way from an export of the tree.

The tree is exported as git would hand it to a clean clone (tracked files
only, with any edits not yet committed), into a folder of its own, and
dpkg-buildpackage runs there; its results land beside the export, never
beside the checkout. The install tests share two such builds, each made by
this script as a CTest fixture: with nocheck (install.package_build) and
with its unit tests (--check, install.package_check_build). So is the
README's build by hand that the installed-game tests install
(--release, install.release_build).

The check build is also the second one of the reproducibility check
(install.package_reproducible): beside the tests it runs, it differs from
the shared build in what a build may pick up by accident: the path it runs
in, the files' own times (later than the changelog's date, as in any
checkout made after it was written) and, where the tests run as root, the
user: it runs as nobody, which also shows that the build needs no root
(Rules-Requires-Root); and lintian is not on its PATH, as on a build
daemon. Its .debs and its log are kept in OUT_DIR for the comparison.

Usage: package_build.py --source SOURCE_DIR --out OUT_DIR [--check | --release]
"""
import argparse
import contextlib
import glob
import os
import shutil
import subprocess
import sys
import tempfile
import time

LIMIT = 600  # seconds one export or package build may take before it is given up on
NOBODY = 65534  # Debian's unprivileged user and group: a normal user, as root sees one

# Variables of the calling shell that would change what the package build
# does: compiler flags (dpkg-buildflags adds them), the build's own options,
# and a make job server from an outer make.
INHERITED = ("CFLAGS", "CXXFLAGS", "CPPFLAGS", "LDFLAGS", "DEB_BUILD_OPTIONS",
             "DEB_BUILD_PROFILES", "DEB_BUILD_MAINT_OPTIONS", "MAKEFLAGS", "MFLAGS", "MAKELEVEL",
             "SOURCE_DATE_EPOCH")


def run_checked(command, limit=LIMIT, **kwargs):
    """Standard output of `command`, which must succeed within `limit`
    seconds; an AssertionError with all it printed otherwise. The install
    tests run every checked command through this one."""
    done = subprocess.run(command, capture_output=True, text=True, timeout=limit, **kwargs)
    if done.returncode != 0:
        raise AssertionError(f"expected {' '.join(command)} to succeed, got status "
                             f"{done.returncode}:\n{done.stdout}{done.stderr}")
    return done.stdout


def at_idle_priority():
    """For preexec_fn: the process and everything it starts run only on
    processors the other tests leave idle (SCHED_IDLE). A build is work to
    get through, not a wait for the game; at this priority it takes one of
    ctest's slots and fills whatever the tests beside it, which mostly wait
    on the game, leave unused."""
    with contextlib.suppress(OSError):  # at normal priority it builds all the same
        os.sched_setscheduler(0, os.SCHED_IDLE, os.sched_param(0))


def git(source, *args):
    """A git command on the checkout at source. The checkout is trusted for
    this one command, as root running the tests in a user's clone must: git
    refuses a tree of another owner otherwise. Nothing is written to any
    git configuration."""
    return ["git", "-c", f"safe.directory={os.path.abspath(source)}", "-C", source, *args]


def export_tree(source, destination):
    """Writes the tracked files of the checkout at source, as they are in the
    working tree (edits not yet committed included, files deleted there left
    out), into destination, which must not exist yet. Only the index is read:
    nothing is written into the checkout's .git, which may belong to another
    user, and a stale index (files touched or copied with cp -a) does not
    matter."""
    if run_checked(git(source, "rev-parse", "--is-inside-work-tree")).strip() != "true":
        raise AssertionError(f"expected a git checkout at {source}")
    listed = run_checked(git(source, "ls-files", "-z")).split("\0")
    present = [name for name in listed
               if name and os.path.lexists(os.path.join(source, name))]
    os.makedirs(destination)
    packing = subprocess.Popen(["tar", "-c", "-C", source, "--null", "--no-recursion",
                                "-T", "-", "-f", "-"],
                               stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE)
    unpacked = subprocess.Popen(["tar", "-x", "--no-same-owner", "-C", destination, "-f", "-"],
                                stdin=packing.stdout, stderr=subprocess.PIPE)
    packing.stdout.close()
    packing.stdin.write("\0".join(present).encode() + b"\0")
    packing.stdin.close()
    unpack_errors = unpacked.communicate(timeout=LIMIT)[1]
    pack_errors = packing.stderr.read()
    packing.stderr.close()
    packing.wait(timeout=LIMIT)
    if packing.returncode != 0 or unpacked.returncode != 0:
        raise AssertionError(f"expected the tracked files of {source} to copy into "
                             f"{destination}, got tar status {packing.returncode} packing and "
                             f"{unpacked.returncode} unpacking:\n"
                             f"{pack_errors.decode(errors='replace')}"
                             f"{unpack_errors.decode(errors='replace')}")


def changelog_timestamp(tree):
    return run_checked(["dpkg-parsechangelog", "-l", os.path.join(tree, "debian", "changelog"),
                        "-S", "Timestamp"]).strip()


def give_to(user, folder):
    """Makes `user` (as its own group) the owner of folder and all below it."""
    for path, names, files in os.walk(folder):
        for name in names + files:
            os.chown(os.path.join(path, name), user, user, follow_symlinks=False)
    os.chown(folder, user, user)


def as_user(user, command):
    """`command` run as `user` (as its own group, with no other groups), when
    the caller is root."""
    return ["setpriv", f"--reuid={user}", f"--regid={user}", "--clear-groups", *command]


def path_without(folder, package):
    """A PATH of one folder, made at folder, with links to every command of
    this PATH but those that the Debian package `package` installs: a
    builder without that package, as far as the build can tell."""
    theirs = {os.path.basename(name) for name in run_checked(["dpkg", "-L", package]).split("\n")
              if os.path.dirname(name) in ("/usr/bin", "/usr/sbin", "/bin", "/sbin")}
    os.makedirs(folder)
    for directory in os.environ["PATH"].split(":"):
        if not os.path.isdir(directory):
            continue
        for name in os.listdir(directory):
            target = os.path.join(directory, name)
            link = os.path.join(folder, name)
            if name not in theirs and not os.path.lexists(link) and os.access(target, os.X_OK):
                os.symlink(target, link)
    return folder


def build_package(tree, source_date_epoch, jobs=4, user=None, check=False, path=None):
    """Runs dpkg-buildpackage -us -uc -b in tree with the given
    SOURCE_DATE_EPOCH and returns its log, at idle priority; the results
    land in tree's parent folder. Unless asked to check, the build is told nocheck: it is
    the packaging that is tested here, and the test run has the unit tests
    anyway. Without a display either way, as on a build daemon. With a user id
    (the caller being root), the build runs as that user, who is given
    tree's parent folder. `path`, when given, is the build's PATH."""
    env = {key: value for key, value in os.environ.items()
           if key not in INHERITED and key not in ("DISPLAY", "XAUTHORITY")}
    options = f"parallel={jobs}" if check else f"parallel={jobs} nocheck"
    env.update(SOURCE_DATE_EPOCH=source_date_epoch, DEB_BUILD_OPTIONS=options, LC_ALL="C.UTF-8")
    if path is not None:
        env["PATH"] = path
    command = ["dpkg-buildpackage", "-us", "-uc", "-b"]
    if user is not None:
        give_to(user, os.path.dirname(os.path.abspath(tree)))
        env["HOME"] = os.path.dirname(os.path.abspath(tree))
        command = as_user(user, command)
    done = subprocess.run(command, cwd=tree, env=env,
                          stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, text=True, timeout=LIMIT,
                          preexec_fn=at_idle_priority)
    if done.returncode != 0:
        raise AssertionError(f"expected dpkg-buildpackage -us -uc -b to build the package in "
                             f"{tree}, got status {done.returncode}:\n{done.stdout}")
    return done.stdout


def built_file(folder, pattern):
    """The one file in folder that matches pattern."""
    found = glob.glob(os.path.join(folder, pattern))
    if len(found) != 1:
        raise AssertionError(f"expected one {pattern} in {folder}, got {sorted(found)}")
    return found[0]


def export_and_build(source, out):
    """Builds the package from a fresh export of source in out/source;
    the build's log goes to out/build.log."""
    if os.path.exists(out):
        shutil.rmtree(out)
    tree = os.path.join(out, "source")
    export_tree(source, tree)
    log = build_package(tree, changelog_timestamp(tree))
    with open(os.path.join(out, "build.log"), "w", encoding="utf-8") as text:
        text.write(log)
    return tree


def build_elsewhere(source, out):
    """The check build of an export of source, made away from out, whose
    .debs and build.log it receives; returns the log."""
    if os.path.exists(out):
        shutil.rmtree(out)
    os.makedirs(out)
    user = NOBODY if os.geteuid() == 0 else None
    with tempfile.TemporaryDirectory() as other:
        os.chmod(other, 0o755)  # nobody must reach the tree
        tree = os.path.join(other, "elsewhere", "kelvaron")
        export_tree(source, tree)
        epoch = changelog_timestamp(tree)
        later = (int(epoch) + int(time.time())) // 2
        for folder, _, names in os.walk(tree):
            for name in names:
                os.utime(os.path.join(folder, name), (later, later), follow_symlinks=False)
        # Nor does it see lintian, as on a build daemon: what the package
        # holds must not depend on the builder's tools.
        path = path_without(os.path.join(other, "path"), "lintian")
        log = build_package(tree, epoch, user=user, check=True, path=path)
        for deb in glob.glob(os.path.join(other, "elsewhere", "*.deb")):
            shutil.copy(deb, out)
    with open(os.path.join(out, "build.log"), "w", encoding="utf-8") as text:
        text.write(log)
    return log


def build_release_preset(source, out):
    """The README's build by hand (the release preset) in a fresh export of
    source at out/kelvaron, at idle priority; returns its build folder."""
    if os.path.exists(out):
        shutil.rmtree(out)
    tree = os.path.join(out, "kelvaron")
    export_tree(source, tree)
    run_checked(["cmake", "--preset", "release"], cwd=tree)
    run_checked(["cmake", "--build", "--preset", "release", "-j", "4"], cwd=tree,
                preexec_fn=at_idle_priority)
    return os.path.join(tree, "build", "release")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True, help="the git checkout to build from")
    parser.add_argument("--out", required=True, help="the folder that receives the build")
    kind = parser.add_mutually_exclusive_group()
    kind.add_argument("--check", action="store_true",
                      help="the check build, elsewhere, with the unit tests")
    kind.add_argument("--release", action="store_true",
                      help="no package: the README's build by hand, in OUT_DIR/kelvaron")
    args = parser.parse_args()
    if args.release:
        print(f"built {build_release_preset(args.source, args.out)}")
        return
    if args.check:
        build_elsewhere(args.source, args.out)
    else:
        export_and_build(args.source, args.out)
    print(f"built {built_file(args.out, 'kelvaron_*.deb')}")


if __name__ == "__main__":
    try:
        main()
    except AssertionError as failure:
        print(failure, file=sys.stderr)
        sys.exit(1)
