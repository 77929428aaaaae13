# SPDX-License-Identifier: MIT
"""The main of every test script: the paths and values from its command
line in `options`, then unittest with the rest of the command line."""

import argparse
import os
import shutil
import sys
import tempfile
import unittest

# The paths from the test's command line, once run_tests has read them; the
# same object all along, so `from rig import options` sees them too.
options = argparse.Namespace(game=None, assets=None, seed_tool=None, artifacts=None)

# What a script that runs the game is given: the game, the folder of its
# textures and the seed tool (tests/support/maze_for_seed).
GAME_OPTIONS = ("game", "assets", "seed_tool")


def run_tests(doc, required=GAME_OPTIONS, optional=("artifacts",)):
    """Reads the options named (--seed-tool for seed_tool) into options,
    each of `required` as it must be given, and hands the rest (test names)
    to unittest. A script that does not run the game names its own, as the
    install tests do (--source, --package, ...); --artifacts is the folder
    for pictures and logs to keep, if any."""
    parser = argparse.ArgumentParser(description=doc.splitlines()[0])
    for name in (*required, *optional):
        parser.add_argument("--" + name.replace("_", "-"), dest=name,
                            required=name in required)
    _, rest = parser.parse_known_args(namespace=options)
    unittest.main(module="__main__", argv=[sys.argv[0], "-v", *rest])


def artifact_path(name):
    """Where to keep a file for people to look at after the run (a picture,
    a log), or None when the run keeps none."""
    return os.path.join(options.artifacts, name) if options.artifacts else None


def keep_picture(picture, name):
    """Saves an Image as the PNG artifact `name`, if the run keeps any."""
    path = artifact_path(name)
    if path:
        picture.save_png(path)


def keep_file(source, name):
    """Copies the file `source` (if it exists) as the artifact `name`, if the
    run keeps any."""
    path = artifact_path(name)
    if path and os.path.exists(source):
        shutil.copyfile(source, path)


def texture_folder(case, textures=("1.bmp", "2.bmp")):
    """A working folder for the game holding copies of the named textures
    from --assets (leave one out and its box opens), open to every user, as
    a case that runs the game as nobody needs; removed when `case` ends."""
    folder = tempfile.mkdtemp(prefix="kelvaron-textures-")
    case.addCleanup(shutil.rmtree, folder, ignore_errors=True)
    os.chmod(folder, 0o755)
    for name in textures:
        source = os.path.join(options.assets, name)
        case.assertTrue(os.path.isfile(source), f"expected the texture {source}, found none")
        shutil.copyfile(source, os.path.join(folder, name))
        os.chmod(os.path.join(folder, name), 0o644)
    return folder
