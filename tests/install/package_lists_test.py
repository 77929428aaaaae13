#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The install lists of tools/packages.sh against what the build and the
tests really use, so that a fresh Debian is not missing a package that this
machine happens to have.

What is used is read from the tree itself: every find_package,
pkg_check_modules, find_program and find_library of the CMake files, with
the imported targets (Name::Part) the build links; the modules the build's
Python scripts (src/) import; every program the tests start (the first
word of a command in the Python tests and the harness, in the test's shell
scripts and in the C++ tests' exec and shell calls); and
the X core fonts the message box asks the test's X server for. Each must
have a line in PACKAGE_OF, the table below, and its package must
be in the right list: what the game's build asks for (the top folder,
cmake/ and src/) in PLAY_PACKAGES and in debian/control's Build-Depends,
what only the tests ask for in either list (tools/test installs both). A
program's, module's, library's or font's line is held against dpkg: the
package must own it, or depend on the package that does.

Usage: package_lists_test.py --source SOURCE_DIR
"""
import ast
import glob
import importlib.util
import os
import re
import shutil
import subprocess
import sys
import unittest

import rig

LIMIT = 60  # seconds any one tool may take
ARGS = rig.options  # the command line's values, once rig.run_tests has read them

# Shell words that are no program of a package: the shell's own.
SHELL_WORDS = {"cd", "echo", "printf", "read", "set", "shift", "source", "local", "return",
               "exit", "export", "unset", "test", "true", "false", "case", "esac", "if",
               "then", "else", "elif", "fi", "for", "while", "do", "done", "in", "function",
               "trap", "wait", "kill", "command", "exec", "eval", "declare", "type", "break",
               "continue", "time", "[", "[["}
# What CMake's own modules find that no package of ours brings: CMake.
CMAKE_OWN = {"Threads"}

# Where each thing that the build or a test asks for comes from: the names
# of CMake's find_package and its imported targets, find_program's programs,
# the programs the tests start, the Python modules they import, the library
# they preload and the core fonts the message box asks the X server for.
# This test alone reads it: it finds these uses in the tree and holds each to
# this table, and the table to tools/packages.sh's lists and to debian/control.
# It lived in tools/packages.sh, which every tools/play sources: on two cores
# (`taskset -c 0,1`) that file sourced in 0.32 ms with it and sources in
# 0.14 ms without, and this test took 0.58 s on a first run and on a second
# with the table there, 0.59 s and 0.58 s with it here: it moved for where
# it belongs, not for time.
PACKAGE_OF = {
    # The game's build (also in Build-Depends).
    "GLUT": "libglut-dev", "GLUT::GLUT": "libglut-dev",
    "OpenGL": "libgl-dev", "OpenGL::GL": "libgl-dev", "OpenGL::GLX": "libgl-dev",
    "OpenGL::GLU": "libglu1-mesa-dev",
    "X11": "libx11-dev", "X11::X11": "libx11-dev", "X11::Xinerama": "libxinerama-dev",
    "program:rsvg-convert": "librsvg2-bin", "python:png": "python3-png",
    "Python3": "python3", "Python3::Interpreter": "python3",
    # The tests' builds.
    "GTest": "libgtest-dev", "GTest::gtest": "libgtest-dev", "GTest::gtest_main": "libgtest-dev",
    "benchmark": "libbenchmark-dev", "benchmark::benchmark": "libbenchmark-dev",
    # What the tests start, import, preload and show.
    "program:Xvfb": "xvfb", "program:xvfb-run": "xvfb", "program:xauth": "xauth",
    "program:Xephyr": "xserver-xephyr",
    "program:xset": "x11-xserver-utils", "program:openbox": "openbox", "program:fluxbox": "fluxbox",
    "program:awesome": "awesome", "program:xterm": "xterm",
    "python:Xlib": "python3-xlib", "python:pexpect": "python3-pexpect",
    "python:ptyprocess": "python3-ptyprocess", "python:PIL": "python3-pil",
    "library:/usr/lib/*/faketime/libfaketime.so.1": "libfaketime",
    "font:7x14": "xfonts-base", "font:8x16": "xfonts-base", "font:9x18": "xfonts-base",
    "font:10x20": "xfonts-base", "font:12x24": "xfonts-base",
    "program:cmake": "cmake", "program:ctest": "cmake", "program:valgrind": "valgrind",
    "program:nm": "binutils", "program:objdump": "binutils", "program:readelf": "binutils",
    "program:clang-format": "clang-format", "program:clang-tidy": "clang-tidy",
    "program:cppcheck": "cppcheck", "program:flake8": "flake8", "program:git": "git",
    "program:dpkg": "dpkg", "program:dpkg-deb": "dpkg", "program:dpkg-query": "dpkg",
    "program:dpkg-buildflags": "dpkg-dev", "program:dpkg-buildpackage": "dpkg-dev",
    "program:dpkg-parsechangelog": "dpkg-dev", "program:dpkg-source": "dpkg-dev",
    "program:hardening-check": "devscripts",
    "program:apt-get": "apt", "program:lintian": "lintian",
    "program:lintian-explain-tags": "lintian",
    "program:appstreamcli": "appstream", "program:desktop-file-validate": "desktop-file-utils",
    "program:man": "man-db", "program:mandoc": "mandoc", "program:ldd": "libc-bin",
    "program:setpriv": "util-linux",
    "program:sudo": "sudo", "program:tar": "tar", "program:bash": "bash", "program:sh": "dash",
    "program:cat": "coreutils", "program:cp": "coreutils", "program:env": "coreutils",
    "program:mktemp": "coreutils", "program:rm": "coreutils", "program:timeout": "coreutils",
    "program:grep": "grep", "program:sed": "sed", "program:xargs": "findutils",
}


def run(command):
    return subprocess.run(command, capture_output=True, text=True, timeout=LIMIT)


def tracked(*patterns):
    """The tracked files matching the git pathspecs, as paths in the source."""
    done = run(["git", "-c", f"safe.directory={os.path.abspath(ARGS.source)}", "-C",
                ARGS.source, "ls-files", "-z", "--", *patterns])
    if done.returncode != 0:
        raise AssertionError(f"expected a git checkout at {ARGS.source}, got:\n{done.stderr}")
    return [name for name in done.stdout.split("\0") if name]


def read(name):
    with open(os.path.join(ARGS.source, name), encoding="utf-8", errors="replace") as text:
        return text.read()


def lists():
    """PLAY_PACKAGES and TEST_PACKAGES of tools/packages.sh, as bash sees
    them, and PACKAGE_OF."""
    script = os.path.join(ARGS.source, "tools", "packages.sh")
    done = run(["bash", "-c", 'source "$1"; echo "${PLAY_PACKAGES[*]}"; '
                'echo "${TEST_PACKAGES[*]}"', "bash", script])
    if done.returncode != 0:
        raise AssertionError(f"expected tools/packages.sh to load, got:\n{done.stderr}")
    lines = done.stdout.splitlines()
    return set(lines[0].split()), set(lines[1].split()), PACKAGE_OF


def build_depends():
    """The package names of debian/control's Build-Depends, without versions,
    build profiles or architecture qualifiers (python3:native)."""
    control = read("debian/control")
    field = re.search(r"(?ms)^Build-Depends:(.*?)(?=^\S)", control).group(1)
    names = set()
    for item in field.split(","):
        for alternative in item.split("|"):
            word = re.sub(r"\(.*?\)|<.*?>|\[.*?\]|:\w+", "", alternative).strip()
            if word:
                names.add(word)
    return names


def cmake_calls(text):
    """(command, its arguments) for every call of the find commands, and
    ("target", Name::Part) for every imported target named, in a CMake file."""
    text = re.sub(r"#[^\n]*", "", text)
    found = []
    for command, args in re.findall(r"(?i)\b(find_package|pkg_check_modules|pkg_search_module|"
                                    r"find_program|find_library)\s*\(([^)]*)\)", text):
        found.append((command.lower(), args.split()))
    found += [("target", name) for name in re.findall(r"\b([A-Za-z0-9]+::[A-Za-z0-9_]+)\b", text)]
    return found


CMAKE_KEYWORDS = {"REQUIRED", "QUIET", "COMPONENTS", "OPTIONAL_COMPONENTS", "NAMES", "PATHS",
                  "HINTS", "DOC", "NO_DEFAULT_PATH", "CONFIG", "MODULE", "IMPORTED_TARGET",
                  "GLOBAL", "NAMES_PER_DIR", "PATH_SUFFIXES", "NO_CACHE"}


def cmake_names(command, args):
    """The names a find call asks for, each as the table's key."""
    if command == "target":
        return [args]
    if command == "find_package":
        return [] if args[0] in CMAKE_OWN else [args[0]]
    if command in ("pkg_check_modules", "pkg_search_module"):
        return ["pkg-config:" + re.split(r"[<>=]", word)[0] for word in args[1:]
                if word not in CMAKE_KEYWORDS]
    # find_program / find_library VAR name | NAMES name... [keywords...]
    words = args[1:2]
    if words == ["NAMES"]:
        words = []
        for word in args[2:]:
            if word in CMAKE_KEYWORDS:
                break
            words.append(word)
    prefix = "program:" if command == "find_program" else "library:"
    return [prefix + word for word in words]


def is_program(word):
    return bool(re.fullmatch(r"[A-Za-z][\w.+-]*", word)) and word not in SHELL_WORDS \
        and shutil.which(word) is not None


def command_word(node):
    """The program a list or tuple literal starts, if it is a command line
    whose first word names a program on the PATH."""
    if isinstance(node, (ast.List, ast.Tuple)) and node.elts:
        first = node.elts[0]
        if isinstance(first, ast.Constant) and isinstance(first.value, str):
            word = os.path.basename(first.value) if first.value.startswith("/") else first.value
            if is_program(word):
                return word
    return None


def python_uses(text):
    """What a Python file starts or loads: the first word of a command line
    (a list or tuple handed to a call, returned or assigned; not one inside
    a table of cases), what shutil.which is asked for, the keys of a table
    keyed by programs only (the window managers the harness runs), a shared
    library by its path under /usr/lib, and the modules it imports."""
    found = set()
    for node in ast.walk(ast.parse(text)):
        candidates = []
        if isinstance(node, ast.Call):
            candidates = [*node.args, *(keyword.value for keyword in node.keywords)]
            if getattr(node.func, "attr", None) == "which" and node.args and \
                    isinstance(node.args[0], ast.Constant):
                candidates.append(ast.List(elts=[node.args[0]]))
        elif isinstance(node, (ast.Return, ast.Assign)) and node.value is not None:
            candidates = [node.value]
        elif isinstance(node, ast.Dict) and node.keys:
            words = [key.value for key in node.keys
                     if isinstance(key, ast.Constant) and isinstance(key.value, str)]
            if len(words) == len(node.keys) and all(is_program(word) for word in words):
                found |= {"program:" + word for word in words}
        elif isinstance(node, ast.Constant) and isinstance(node.value, str) and \
                re.fullmatch(r"/usr/lib/\S*\.so[.\d]*", node.value):
            found.add("library:" + node.value)
        elif isinstance(node, ast.Import):
            found |= {"python:" + alias.name.split(".")[0] for alias in node.names}
        elif isinstance(node, ast.ImportFrom) and node.level == 0 and node.module:
            found.add("python:" + node.module.split(".")[0])
        found |= {"program:" + word for word in map(command_word, candidates) if word}
    return found


def shell_programs(text):
    """Programs a shell script starts: the first word of each command."""
    found = set()
    for line in text.splitlines():
        line = re.sub(r"(^|\s)#.*", "", line)
        line = re.sub(r"'[^']*'|\"[^\"]*\"", " ", line)
        for command in re.split(r"\|\|?|&&|;|\$\(|`|\(|\{|\bthen\b|\bdo\b|\belse\b", line):
            words = [w for w in command.split() if not re.fullmatch(r"\w+=\S*", w)]
            while words and words[0] in ("command", "exec", "env", "time", "!"):
                words = words[1:]
            if words and is_program(words[0]):
                found.add(words[0])
            if words[:1] == ["xargs"]:
                # xargs starts the command after its options.
                rest = [w for w in words[1:] if not w.startswith("-")]
                if rest and is_program(rest[0]):
                    found.add(rest[0])
    return found


def cpp_programs(text):
    """Programs a C++ test starts: exec's program, and the first word of a
    command line handed to the shell."""
    found = set()
    for word in re.findall(r"\bexecl?v?p?e?\(\s*\"([^\"]+)\"", text):
        found.add(os.path.basename(word))
    for line in re.findall(r"(?:run_command|system)\(+\s*(?:std::string\()?\"([^\"]+)\"", text):
        found.add(line.split()[0])
    return {word for word in found if is_program(word)}


def uses():
    """Every name the tree uses, with whether the game's build asks for it
    (True) or only the tests (False), and where."""
    used = {}
    # The tree's own Python modules, and Python's standard library, come
    # with no package of ours.
    own_modules = {"python:" + name for name in sys.stdlib_module_names}
    own_modules |= {"python:" + os.path.splitext(os.path.basename(name))[0]
                    for name in tracked("*.py")}
    own_modules |= {"python:" + os.path.basename(os.path.dirname(name))
                    for name in tracked("*/__init__.py")}

    def add(name, game, where):
        was = used.get(name, (False, where))
        used[name] = (was[0] or game, where if game or not was[0] else was[1])

    for name in tracked("CMakeLists.txt", "*/CMakeLists.txt", "*.cmake"):
        game = not name.startswith(("tests/", "bench/", "fuzz/"))
        for command, args in cmake_calls(read(name)):
            for key in cmake_names(command, args):
                add(key, game, name)
    # The build's own scripts run in every build of the game.
    for name in tracked("src/*.py"):
        for key in python_uses(read(name)) - own_modules:
            add(key, True, name)
    for name in tracked("tests/*"):
        text = read(name)
        first = text.split("\n", 1)[0]
        if name.endswith(".py") or re.match(r"#!.*python", first):
            keys = python_uses(text)
        elif re.match(r"#!.*\b(ba)?sh\b", first):
            keys = {"program:" + word for word in shell_programs(text)}
        elif name.endswith((".cpp", ".h")):
            keys = {"program:" + word for word in cpp_programs(text)}
        else:
            continue
        for key in keys - own_modules:
            add(key, False, name)
    # The core fonts the box asks for: a test's X server must have them.
    for name in tracked("src/desktop/*.cpp"):
        for font in re.findall(r"\{\"(\d+x\d+)\",", read(name)):
            add("font:" + font, False, name)
    return used


def owners(paths):
    """The package that installed each of paths, by dpkg (diversions aside),
    in one question."""
    paths = sorted(set(paths))
    done = run(["dpkg-query", "-S", *paths]) if paths else None
    found = {}
    for line in done.stdout.splitlines() if done else []:
        if line.startswith("diversion ") or ": " not in line:
            continue
        packages, path = line.split(": ", 1)
        found.setdefault(path, packages.split(",")[0].split(":")[0].strip())
    return found


def summaries(packages):
    """Each installed package's one-line description, in one question."""
    done = run(["dpkg-query", "-W", "-f=${Package}\\t${binary:Summary}\\n", *sorted(packages)])
    return dict(line.split("\t", 1) for line in done.stdout.splitlines() if "\t" in line)


def depends(package):
    done = run(["dpkg-query", "-W", "-f=${Depends},${Pre-Depends}", package])
    return {re.sub(r"[\s(:].*", "", item.strip()) for item in done.stdout.split(",")
            if item.strip()}


class PackageListsTest(unittest.TestCase):
    def test_every_name_used_is_in_the_right_list(self):
        play, test, table = lists()
        debian = build_depends()
        used = uses()
        self.assertTrue(any(key.startswith("program:") for key in used) and
                        any(key.startswith("font:") for key in used),
                        f"expected programs and fonts among what the tree uses, got {used}")
        for key, (game, where) in sorted(used.items()):
            with self.subTest(name=key):
                package = table.get(key)
                self.assertIsNotNone(package, f"{where} uses {key}: expected a line for it in "
                                              f"PACKAGE_OF of tests/install/package_lists_test.py")
                said = f"{where} uses {key}, from {package}: expected {package} in"
                if game:
                    self.assertTrue(package in play, f"{said} PLAY_PACKAGES")
                    self.assertTrue(package in debian, f"{said} Build-Depends")
                else:
                    self.assertTrue(package in play | test, f"{said} TEST_PACKAGES")

    def test_no_list_names_a_transitional_package(self):
        # A transitional package only pulls in its successor, and goes from
        # the archive some day: Debian 12 describes freeglut3-dev as a
        # "Tranisitonal package", Debian 13 as a "transitional package".
        play, test, table = lists()
        named = play | test | set(table.values()) | build_depends()
        found = summaries(named)
        self.assertIn("dpkg", found, f"expected dpkg-query to describe dpkg, got {found}")
        for package, summary in sorted(found.items()):
            with self.subTest(package=package):
                self.assertNotRegex(summary, r"(?i)\btran\w+nal\b|\bdummy\b",
                                    f"expected {package} to be a real package, got its "
                                    f"description {summary!r}: name its successor instead")

    def test_the_table_says_where_each_program_comes_from(self):
        _, _, table = lists()
        paths = {}  # the files that make each key, as dpkg may know them
        for key in table:
            kind, name = key.split(":", 1) if ":" in key else ("cmake", key)
            if kind == "program":
                found = shutil.which(name)
                # By any of its names: dpkg may know /bin/tar for /usr/bin/tar.
                paths[key] = {os.path.join(folder, name)
                              for folder in ("/bin", "/sbin", "/usr/bin", "/usr/sbin")}
                if found:
                    paths[key] |= {found, os.path.realpath(found)}
            elif kind == "python":
                spec = importlib.util.find_spec(name)
                paths[key] = {spec.origin, os.path.dirname(spec.origin)} if spec else set()
            elif kind == "library":
                paths[key] = set(glob.glob(name))
            elif kind == "font":
                # A font file of that name, or a package's own alias file
                # (from which a font folder's fonts.alias is made).
                paths[key] = set(glob.glob(f"/usr/share/fonts/X11/*/{name}[.-]*")[:3])
                paths[key] |= set(run(["sh", "-c", f'grep -l "^{name}[[:space:]]" '
                                       '/etc/X11/fonts/*/*.alias']).stdout.split())
        known = owners(path for found in paths.values() for path in found)
        for key, found in sorted(paths.items()):
            package = table[key]
            with self.subTest(name=key):
                got = {known[path] for path in found if path in known}
                self.assertTrue(got & ({package} | depends(package)),
                                f"expected {key} to come from {package} (or what it depends "
                                f"on), got it from {sorted(got) or 'no package'}")


if __name__ == "__main__":
    rig.run_tests(__doc__, ("source",))
