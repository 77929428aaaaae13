# SPDX-License-Identifier: MIT
"""The one harness for everything in Python that drives the real game or
makes its files: tests, bench scripts and tools. Python's standard library,
Debian's python3-pexpect (with ptyprocess) for terminals and python3-xlib
for the X server (so run it with Debian's /usr/bin/python3); the outside
tools are bash, Xvfb, Xephyr, the window managers, nm (binutils) and
libfaketime. Tests find it through PYTHONPATH (CTest sets it); scripts in
tools/ and fuzz/ put tests/support/ on sys.path themselves.

Each module documents itself (`pydoc3 rig.game`, or read its text); the
names below are the ones tests use, from:

    running   a test script's main, its options and artifacts
    cases     how CTest runs a test method: rig.case beside it
    game      the game in a pseudo-terminal: start_game, Game, its reads;
              the game without a display: run_without_display
    shell     a player's bash -i with the game as a job
    xterm     xterm running a player's bash -i (`from rig.xterm import ...`)
    terminal  a program in a pty of its own
    x_server  the X servers (XServer, TwoMonitors), nowhere else started
    desktop   windows, focus and XTEST keys (Desktop, which every XServer
              is); window managers (`from rig import desktop`)
    seeds     the maze, the seed tool, a search of our own
    report    what the game prints on its console
    pictures  Image, screenshots' PNGs;  bmp  BMP files byte for byte
    traced    the picture the game must draw, ray-traced
    waiting   wait_until, RigError: every wait polls, with a timeout
    children  child processes that die with the test
"""

from . import bmp
from .bmp import image_bmp, write_bmp
from .cases import case
from .game import (BOX_TITLE, CLOSED, GLUT_OPTIONS, TITLE, Game, State, clock_seconds,
                   fixed_clock, game_environment, run_without_display, start_game, start_shell)
from .pictures import Image, png_bytes, read_xwd, solid_image
from .report import (LOADED, LOADING, PROGRESS, SEPARATOR, after_report, check_report, replay_line,
                     report_complete, report_of, report_problems)
from .running import (artifact_path, keep_file, keep_picture, options, run_tests,
                      texture_folder)
from .timings import key_wait_seconds, key_wait_timings
from .traced import Scene, Traced, differences, marked, sphere_pixels, trace_scene
from .shell import Shell, settings_from_stty
from .seeds import (CELL_OPEN, CELL_WALL, DIRECTIONS, MAZE_SIZE, OPPOSITE,
                    distances_from, is_open, maze_for_seed, open_directions,
                    parse_seed_tool, shortest_route)
from .waiting import DEFAULT_TIMEOUT, RigError, wait_until
from .x_server import TwoMonitors, XServer

__all__ = [
    "bmp", "image_bmp", "write_bmp", "case",
    "BOX_TITLE", "CLOSED", "GLUT_OPTIONS", "TITLE", "Game", "State", "clock_seconds",
    "fixed_clock", "game_environment", "run_without_display", "start_game", "start_shell",
    "Image", "png_bytes", "read_xwd", "solid_image",
    "LOADED", "LOADING", "PROGRESS", "SEPARATOR", "after_report", "check_report", "replay_line",
    "report_complete", "report_of", "report_problems",
    "artifact_path", "keep_file", "keep_picture", "options", "run_tests", "texture_folder",
    "CELL_OPEN", "CELL_WALL", "DIRECTIONS", "MAZE_SIZE", "OPPOSITE", "distances_from",
    "is_open", "maze_for_seed", "open_directions", "parse_seed_tool", "shortest_route",
    "Shell", "settings_from_stty",
    "key_wait_seconds", "key_wait_timings",
    "Scene", "Traced", "differences", "marked", "sphere_pixels", "trace_scene",
    "DEFAULT_TIMEOUT", "RigError", "wait_until",
    "TwoMonitors", "XServer",
]
