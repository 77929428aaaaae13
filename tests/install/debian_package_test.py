#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The Debian package as a packager and a user receive it.

Reads the package that package_build.py built from an export of the tree
(the install tests' shared fixture) and checks its control fields, its
dependencies against the libraries the game really links, its file list with
modes and owners, lintian on the .changes and the .deb (no error, no
warning), the software-centre metadata (appstreamcli) and the desktop entry
(desktop-file-validate), the icons, the manual page, the changelog and the
copyright file, the hardening of the program, how the build was configured,
that apt accepts the package and its build dependencies, and that the
package's own tests (debian/tests) pass on it, the played game failing when
a texture is missing. That a second
build gives the same .debs is install.package_reproducible's.

Usage: debian_package_test.py --package PACKAGE_DIR --source SOURCE_DIR
           --version VERSION --programdir DIR --datadir DIR --mandir DIR
           --docdir DIR --datarootdir DIR
"""
import email.utils
import functools
import glob
import gzip
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree

from PIL import Image

import package_build
import rig

# The excused AppStream issues, and the judge, have their home in the
# metadata's build-time test.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "desktop"))
import metainfo_test  # noqa: E402

LIMIT = 240  # seconds any one tool may take before the test gives up on it
ICON_SIZES = (16, 32, 48, 64, 128, 256)
ARGS = rig.options  # the command line's values, once rig.run_tests has read them


def run(command, **kwargs):
    return subprocess.run(command, capture_output=True, text=True, timeout=LIMIT, **kwargs)


run_checked = functools.partial(package_build.run_checked, limit=LIMIT)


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


def png_picture(path):
    """Width, height and RGBA pixels of the PNG file at path."""
    with Image.open(path) as picture:
        if (picture.format, picture.mode) != ("PNG", "RGBA"):
            raise AssertionError(f"expected an RGBA PNG at {path}, as rsvg-convert writes "
                                 f"them, got {picture.format} {picture.mode}")
        return picture.width, picture.height, list(picture.getdata())


def substvars(path):
    """The variables dh_* left for dpkg-gencontrol, such as shlibs:Depends."""
    with open(path, encoding="utf-8") as text:
        return dict(line.rstrip("\n").split("=", 1) for line in text if "=" in line)


def hardening_skips():
    """hardening-check's options for what no program built here can show.
    Every check stands (position independence, stack protector, checked
    libc calls, read-only relocations, binding at start, stack clash
    probes where a frame needs them) but two:
    - control-flow protection on amd64: the program is compiled for it
      where dpkg-buildflags gives it (Debian 13), but the linker marks a
      program only when every object in it is, and Debian's C start files
      are not, so no program of Debian shows it (/usr/bin/ls neither);
    - branch protection, which Debian 13's hardening-check asks of every
      program, though only arm64 has it."""
    architecture = run_checked(["dpkg", "--print-architecture"]).strip()
    knows = run(["hardening-check", "--help"]).stdout
    skips = ["--nocfprotection"] if architecture in ("amd64", "i386") else []
    if "--nobranchprotection" in knows and architecture != "arm64":
        skips.append("--nobranchprotection")
    return skips


def lintian_tags(target):
    command = ["lintian", "--info", "--display-level", ">=pedantic", "--show-overrides"]
    if os.geteuid() == 0:
        command.append("--allow-root")
    done = run([*command, target])
    if done.returncode not in (0, 1) or "E: " in done.stderr:
        raise AssertionError(f"expected lintian to check {target}, got status "
                             f"{done.returncode}:\n{done.stdout}{done.stderr}")
    return [line for line in done.stdout.splitlines() if re.match(r"[EWIPXON]: ", line)]


def lintian_knows(tag):
    """Whether this release's lintian has the tag: the package carries an
    override of it only where it does (debian/rules)."""
    return run(["lintian-explain-tags", tag]).returncode == 0


def license_paragraphs(text):
    """The paragraphs of a licence text, each joined into one line of words."""
    return [" ".join(paragraph.split()) for paragraph in re.split(r"\n\s*\n", text.strip())]


def copyright_stanzas(path):
    with open(path, encoding="utf-8") as text:
        return deb822_stanzas(text.read())


def deb822_stanzas(text):
    """The stanzas of a deb822 file, each a dict of fields; a continued
    field keeps its lines, with a lone "." standing for an empty one."""
    blocks = re.split(r"\n\s*\n", text.strip())
    stanzas = []
    for block in blocks:
        fields, name = {}, None
        for line in block.splitlines():
            if line[:1] in (" ", "\t"):
                fields[name] += "\n" + ("" if line.strip() == "." else line.strip())
            else:
                name, _, value = line.partition(":")
                fields[name] = value.strip()
        stanzas.append(fields)
    return stanzas


class DebianPackageTest(unittest.TestCase):
    maxDiff = None  # a wrong file list is shown whole

    @classmethod
    def setUpClass(cls):
        cls.deb = package_build.built_file(ARGS.package, "kelvaron_*.deb")
        cls.changes = package_build.built_file(ARGS.package, "kelvaron_*.changes")
        cls.tree_source = os.path.join(ARGS.package, "source")
        cls.work = tempfile.TemporaryDirectory()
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
            # No home page until the project has one.
            ("Homepage", lambda value: value == "", "no such field"),
        ]
        for name, fits, expected in cases:
            with self.subTest(field=name):
                value = self.field(name)
                self.assertTrue(fits(value), f"{name}: expected {expected}, got {value!r}")

    def test_depends_name_every_linked_library(self):
        # dh_shlibdeps (dpkg-shlibdeps) found the package of each library the
        # program links, and warned of any it links but uses nothing of.
        with open(os.path.join(ARGS.package, "build.log"), encoding="utf-8") as text:
            warnings = [line.strip() for line in text if "dpkg-shlibdeps: warning" in line]
        self.assertEqual(warnings, [], "expected dpkg-shlibdeps to find nothing amiss")
        found = substvars(os.path.join(self.tree_source, "debian", "kelvaron.substvars"))
        depends = depends_names(self.field("Depends"))
        wanted = {"libc6", "libglut3.12", "libxinerama1"}  # Xinerama: the box's monitor
        wanted.update(depends_names(found.get("shlibs:Depends", "")))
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
        icons = os.path.join(share, "icons", "hicolor")
        expected = {
            # /usr/games: where Debian puts games, on every normal user's PATH.
            in_usr("games", "kelvaron"): "-rwxr-xr-x",
            in_usr(program, "kelvaron"): "-rwxr-xr-x",
            in_usr(data, "1.bmp"): "-rw-r--r--",
            in_usr(data, "2.bmp"): "-rw-r--r--",
            in_usr(share, "applications", "kelvaron.desktop"): "-rw-r--r--",
            in_usr(share, "metainfo", "kelvaron.metainfo.xml"): "-rw-r--r--",
            in_usr(icons, "scalable", "apps", "kelvaron.svg"): "-rw-r--r--",
            in_usr(ARGS.mandir, "man6", "kelvaron.6.gz"): "-rw-r--r--",
            in_usr(docs, "copyright"): "-rw-r--r--",
            in_usr(docs, "changelog.gz"): "-rw-r--r--",
        }
        for size in ICON_SIZES:
            expected[in_usr(icons, f"{size}x{size}", "apps", "kelvaron.png")] = "-rw-r--r--"
        if lintian_knows("appstream-metadata-validation-failed"):
            expected[in_usr(share, "lintian", "overrides", "kelvaron")] = "-rw-r--r--"
        self.assertEqual(files, expected, "expected exactly these files with these modes")
        for path, mode in directories.items():
            with self.subTest(directory=path):
                self.assertEqual(mode, "drwxr-xr-x", f"{path}: expected drwxr-xr-x, got {mode}")

    def test_lintian_finds_no_error_and_no_warning(self):
        # The source package too: only its checks read debian/copyright as
        # the machine-readable format and hold it against the files.
        with tempfile.TemporaryDirectory() as other:
            source = run_checked([os.path.join(ARGS.source, "tools", "source_package"),
                                  other]).strip()
            # Its tarball unpacks into kelvaron-VERSION, whatever the clone's
            # folder is called.
            tarball = package_build.built_file(other, "kelvaron_*.tar.xz")
            tops = {name.split("/", 1)[0]
                    for name in run_checked(["tar", "-tf", tarball]).splitlines()}
            self.assertEqual(tops, {"kelvaron-" + ARGS.version},
                             f"expected the tarball's top folder kelvaron-{ARGS.version}")
            for target in (self.changes, self.deb, source):
                with self.subTest(target=os.path.basename(target)):
                    tags = lintian_tags(target)
                    for line in tags:
                        print(f"lintian on {os.path.basename(target)}: {line}")
                    faults = [line for line in tags if line[:2] in ("E:", "W:")]
                    self.assertEqual(faults, [],
                                     f"expected no lintian error or warning on {target}")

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
            ("StartupWMClass", "Kelvaron"),  # the window's WM_CLASS, for docks
        ]
        for key, value in cases:
            with self.subTest(key=key):
                self.assertEqual(keys.get(key), value,
                                 f"{key}: expected {value}, got {keys.get(key)}")
        self.assertIn("Game", keys.get("Categories", "").split(";"),
                      f"Categories: expected Game, got {keys.get('Categories')}")

    def metainfo(self):
        return self.unpacked(in_usr(ARGS.datarootdir, "metainfo", "kelvaron.metainfo.xml"))

    def test_metainfo_validates(self):
        unexcused, report = metainfo_test.unexcused_issues(
            ["appstreamcli", "validate", "--no-net", "--pedantic", self.metainfo()])
        allowed = sorted(tag for tag, _ in metainfo_test.ALLOWED_APPSTREAM_ISSUES)
        self.assertEqual(unexcused, [], f"expected nothing but {allowed}, got {report}")

    def test_metainfo_agrees_with_the_package(self):
        component = ElementTree.parse(self.metainfo()).getroot()
        with gzip.open(self.unpacked(in_usr(ARGS.docdir, "changelog.gz")), "rt") as text:
            changelog = text.read()
        trailer = re.search(r"(?m)^ -- .*?>  (.+)$", changelog).group(1)
        released = email.utils.parsedate_to_datetime(trailer).date().isoformat()
        releases = component.findall("releases/release")
        launchable = component.findtext("launchable[@type='desktop-id']")
        binary = component.findtext("provides/binary")
        rating = component.find("content_rating")
        cases = [
            ("type", component.get("type"), "desktop-application"),
            ("id", component.findtext("id"), "kelvaron"),
            ("metadata_license", component.findtext("metadata_license"), "CC0-1.0"),
            ("project_license", component.findtext("project_license"), "MIT"),
            ("launchable is an installed desktop entry",
             os.path.isfile(self.unpacked(in_usr(ARGS.datarootdir, "applications",
                                                 str(launchable)))), True),
            ("provided binary is the command on the PATH",
             os.path.isfile(self.unpacked(in_usr("games", str(binary)))), True),
            ("categories", [c.text for c in component.findall("categories/category")],
             ["Game", "LogicGame"]),
            ("content rating", (rating.get("type"), list(rating)) if rating is not None else None,
             ("oars-1.1", [])),
            ("newest release", [(r.get("version"), r.get("date")) for r in releases[:1]],
             [(ARGS.version, released)]),
            # A screenshot needs a web address, and the project has none yet.
            ("screenshots", component.find("screenshots"), None),
        ]
        for name, got, expected in cases:
            with self.subTest(name):
                self.assertEqual(got, expected, f"{name}: expected {expected!r}, got {got!r}")
        for name in ("name", "summary", "description/p"):
            with self.subTest(name):
                self.assertTrue((component.findtext(name) or "").strip(),
                                f"expected a {name}, got none")

    def test_icons_are_made_at_build_time_at_every_size(self):
        committed = run_checked(package_build.git(ARGS.source, "ls-files", "*.png")).split()
        self.assertNotIn("kelvaron.png", [os.path.basename(path) for path in committed],
                         "expected the PNG icons to be made from the SVG, not committed")
        for size in ICON_SIZES:
            with self.subTest(size=size):
                path = self.unpacked(in_usr(ARGS.datarootdir, "icons", "hicolor",
                                            f"{size}x{size}", "apps", "kelvaron.png"))
                width, height, pixels = png_picture(path)
                self.assertEqual((width, height), (size, size),
                                 f"expected a {size}x{size} picture at {path}")
                # The red ball shows at every size, among walls and slabs.
                red = [p for p in pixels if p[3] > 200 and p[0] > 150 and p[1] < 60 and p[2] < 60]
                grey = [p for p in pixels if p[3] > 200 and abs(p[0] - p[2]) < 16 and p[0] > 140]
                self.assertGreater(len(red), size * size // 40,
                                   f"expected the red ball to show at {size} px, got "
                                   f"{len(red)} red pixels of {len(pixels)}")
                self.assertGreater(len(grey), size * size // 10,
                                   f"expected grey slabs to show at {size} px, got "
                                   f"{len(grey)} grey pixels of {len(pixels)}")

    def test_manual_page(self):
        page = self.unpacked(in_usr(ARGS.mandir, "man6", "kelvaron.6.gz"))
        env = dict(os.environ, LC_ALL="C.UTF-8", MANWIDTH="80", MAN_DISABLE_SECCOMP="1")
        done = run(["man", "--warnings", "-E", "UTF-8", "-l", page], env=env)
        self.assertEqual((done.returncode, done.stderr), (0, ""),
                         "expected the manual page to render without warnings")
        for heading in ("NAME", "SYNOPSIS", "DESCRIPTION", "CONTROLS", "FILES", "EXIT STATUS"):
            with self.subTest(heading=heading):
                self.assertRegex(done.stdout, rf"(?m)^{heading}$", f"expected a {heading} section")
        # The page names the files where this package puts them.
        for path in ("/usr/games/kelvaron", "/" + in_usr(ARGS.programdir, "kelvaron"),
                     "/" + in_usr(ARGS.datadir, "1.bmp"), "/" + in_usr(ARGS.datadir, "2.bmp")):
            with self.subTest(file=path):
                self.assertTrue(os.path.exists(self.unpacked(path.lstrip("/"))),
                                f"expected the package to hold {path}")
                self.assertIn(path, done.stdout, f"expected FILES to name {path}")
        # mandoc, another reader of manual pages, finds nothing to say either
        # (its date among them: a date it cannot parse it shows verbatim).
        with gzip.open(page, "rt", encoding="utf-8") as text:
            source = text.read()
        linted = run(["mandoc", "-Tlint"], input=source)
        self.assertEqual((linted.returncode, linted.stdout + linted.stderr), (0, ""),
                         "expected mandoc -Tlint to find nothing in the manual page")
        header = next(line for line in source.splitlines() if line.startswith(".TH"))
        self.assertIn(f'"Kelvaron {ARGS.version}"', header,
                      f"expected the version {ARGS.version} in the header, got {header!r}")

    def test_changelog_names_the_version(self):
        changelog = self.unpacked(in_usr(ARGS.docdir, "changelog.gz"))
        with gzip.open(changelog, "rt", encoding="utf-8") as text:
            first = text.readline().strip()
        self.assertTrue(first.startswith(f"kelvaron ({ARGS.version})"),
                        f"expected the changelog to open with kelvaron ({ARGS.version}), "
                        f"got {first!r}")

    def test_copyright_is_machine_readable_and_carries_the_licence(self):
        stanzas = copyright_stanzas(self.unpacked(in_usr(ARGS.docdir, "copyright")))
        header, files = stanzas[0], [s for s in stanzas if "Files" in s]
        texts = {s["License"].split("\n", 1)[0]: s["License"] for s in stanzas
                 if "License" in s and "Files" not in s}
        self.assertEqual(header.get("Format"),
                         "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/",
                         "expected the machine-readable format's header")
        # Everything is MIT but the software-centre metadata, which is under
        # the licence its metadata_license names, as software centres need.
        metainfo = ElementTree.parse(self.metainfo()).getroot().findtext("metadata_license")
        self.assertEqual([(s["Files"], s["License"]) for s in files],
                         [("*", "Expat"), ("packaging/kelvaron.metainfo.xml", metainfo)],
                         "expected every file under the Expat (MIT) licence but the metainfo")
        self.assertTrue(os.path.isfile(os.path.join(ARGS.source, files[1]["Files"])),
                        f"expected {files[1]['Files']} in the tree")
        self.assertIn("/usr/share/common-licenses/CC0-1.0", texts.get("CC0-1.0", ""),
                      "expected the CC0-1.0 stanza to point to Debian's copy of its text")
        self.assertIn("The Kelvaron 2 developers", files[0].get("Copyright", ""),
                      f"expected the copyright holder, got {files[0].get('Copyright')!r}")
        with open(os.path.join(ARGS.source, "LICENSE"), encoding="utf-8") as text:
            licence = text.read()
        self.assertIn("Copyright (c) 2026 The Kelvaron 2 developers", licence,
                      "expected LICENSE to name the copyright holder")
        permission = licence[licence.index("Permission is hereby granted"):]
        self.assertIn("Expat", texts, f"expected a stanza with the Expat text, got {list(texts)}")
        self.assertEqual(license_paragraphs(texts["Expat"].split("\n", 1)[1]),
                         license_paragraphs(permission),
                         "expected the licence text of LICENSE in the copyright file")

    def test_program_is_hardened_and_stripped(self):
        binary = self.unpacked(in_usr(ARGS.programdir, "kelvaron"))
        done = run(["hardening-check", *hardening_skips(), binary])
        self.assertEqual(done.returncode, 0, f"expected hardening-check to find every "
                         f"protection the build flags give, got:\n{done.stdout}{done.stderr}")
        sections = run_checked(["readelf", "--section-headers", "--wide", binary])
        cases = [
            ("stripped of its symbol table", ".symtab" not in sections),
            ("debug information split off", ".gnu_debuglink" in sections),
        ]
        for name, present in cases:
            with self.subTest(name):
                self.assertTrue(present, f"expected the program to be {name}, got it without")

    def test_package_build_configured_the_game_alone(self):
        caches = glob.glob(os.path.join(self.tree_source, "obj-*", "CMakeCache.txt"))
        self.assertEqual(len(caches), 1, f"expected one package build folder, got {caches}")
        with open(caches[0], encoding="utf-8") as text:
            cache = dict(re.findall(r"(?m)^(\w+):\w+=(.*)$", text.read()))
        # Built with nocheck: debian/rules itself turns the tests off, as
        # Debian 12's debhelper does not.
        for option, value in (("BUILD_TESTING", "OFF"), ("KELVARON_WERROR", "OFF")):
            with self.subTest(option=option):
                self.assertEqual(cache.get(option), value,
                                 f"{option}: expected {value}, got {cache.get(option)}")
        listing = run_checked(["ctest", "-N"], cwd=os.path.dirname(caches[0]))
        self.assertRegex(listing, r"(?m)^Total Tests: 0$", f"expected no test, got:\n{listing}")
        with open(os.path.join(ARGS.package, "build.log"), encoding="utf-8") as text:
            log = text.readlines()
        compiles = [line for line in log if re.search(r"\s-c\s", line)]
        self.assertTrue(compiles, "expected the build log to show the compiler's command lines")
        links = [line for line in log if "-Wl," in line and line not in compiles]
        self.assertTrue(links, "expected the build log to show the linker's command lines")
        # dpkg-buildflags's LDFLAGS carry relro and now, which the game's own
        # hardening then leaves alone: each once on a link line.
        for line in links:
            for flag in ("-Wl,-z,relro", "-Wl,-z,now"):
                with self.subTest(link=line[-60:].strip(), flag=flag):
                    self.assertEqual(line.split().count(flag), 1, f"expected {flag} once")
        # The flags the package's rules ask dpkg-buildflags for; debhelper
        # hands the preprocessor's to the C++ compiler too.
        env = dict(os.environ, DEB_BUILD_MAINT_OPTIONS="hardening=+all")
        flags = " ".join(run_checked(["dpkg-buildflags", "--get", name], env=env)
                         for name in ("CPPFLAGS", "CXXFLAGS"))
        wanted = [flag for flag in flags.split() if not flag.startswith("-ffile-prefix-map=")]
        for line in compiles:
            with self.subTest(compile=line[-60:].strip()):
                self.assertNotRegex(line, r"\s-Werror(\s|$)", "expected no -Werror")
                fortify = re.findall(r"-D_FORTIFY_SOURCE=\S*", line)
                self.assertEqual(len(fortify), 1,
                                 f"expected one _FORTIFY_SOURCE definition, got {fortify}")
                missing = [flag for flag in wanted if flag not in line.split()]
                self.assertEqual(missing, [], "expected every flag of dpkg-buildflags")

    def test_apt_accepts_the_package_and_its_build_dependencies(self):
        # --reinstall: the same version may be installed already, from a
        # package built as the README says.
        installing = run_checked(["apt-get", "install", "--simulate", "--reinstall",
                                  "--no-install-recommends", os.path.abspath(self.deb)])
        self.assertRegex(installing, rf"(?m)^Inst kelvaron .*\({re.escape(ARGS.version)} ",
                         "expected apt to install the package from its file")
        run_checked(["apt-get", "build-dep", "--simulate", "./"], cwd=self.tree_source)

    def autopkgtests(self):
        """debian/tests' stanzas, each with its command made to run against
        the package unpacked at root (the unpacked tree unless named): the
        launcher finds its parts relative to itself, so the package's paths
        are only moved below it."""
        with open(os.path.join(self.tree_source, "debian", "tests", "control"),
                  encoding="utf-8") as text:
            lines = [line for line in text if not line.startswith("#")]
        return deb822_stanzas("".join(lines))

    def autopkgtest_command(self, stanza, root=None):
        return re.sub(r"(?<![\w./])/usr/", os.path.join(root or self.tree, "usr") + "/",
                      stanza["Test-Command"])

    def run_autopkgtest(self, command):
        # From the source tree, as autopkgtest runs a test.
        return run(["sh", "-c", command], cwd=self.tree_source, stdin=subprocess.DEVNULL)

    def test_autopkgtests_pass_on_the_unpacked_package(self):
        # Each command of debian/tests runs as autopkgtest would run it on
        # the installed package: status 0, nothing on standard error.
        stanzas = self.autopkgtests()
        self.assertEqual([(s.get("Features"), s.get("Restrictions")) for s in stanzas],
                         [("test-name=play", None),
                          ("test-name=manual-page", "superficial, skippable")],
                         "expected a game played, and the manual page looked for")
        for stanza in stanzas:
            with self.subTest(test=stanza.get("Features")):
                command = self.autopkgtest_command(stanza)
                done = self.run_autopkgtest(command)
                self.assertEqual((done.returncode, done.stderr), (0, ""),
                                 f"expected {command} to pass quietly, got:\n{done.stdout}")

    def test_played_autopkgtest_fails_without_a_texture(self):
        # The game cannot read its second texture: it says so in a box and
        # never reaches the report, and the test must fail, and say why.
        stanza = next(s for s in self.autopkgtests() if s.get("Features") == "test-name=play")
        with tempfile.TemporaryDirectory() as broken:
            root = os.path.join(broken, "tree")
            shutil.copytree(self.tree, root, symlinks=True)
            os.remove(os.path.join(root, in_usr(ARGS.datadir, "2.bmp")))
            done = self.run_autopkgtest(self.autopkgtest_command(stanza, root))
        self.assertNotEqual(done.returncode, 0, f"expected a failure, got:\n{done.stdout}")
        self.assertIn("2.bmp", done.stderr, "expected the failure to show the game's words")

    def test_unpacked_launcher_reaches_program_and_data(self):
        # Without a display the program stops at GLUT's start, after the
        # maze; that it printed the progress lines shows the launcher found
        # it, and it ran only after the launcher had entered the data folder.
        launcher = self.unpacked(in_usr("games", "kelvaron"))
        env = {key: value for key, value in os.environ.items() if key != "DISPLAY"}
        done = run([launcher], env=env, cwd=self.work.name, stdin=subprocess.DEVNULL)
        self.assertIn(rig.LOADED, done.stdout,
                      f"expected the program's progress lines, got status {done.returncode}:\n"
                      f"{done.stdout}{done.stderr}")
        self.assertNotIn("data folder", done.stderr, "expected the launcher to find the data")


if __name__ == "__main__":
    rig.run_tests(__doc__, ("package", "source", "version", "programdir", "datadir", "mandir",
                            "docdir", "datarootdir"))
