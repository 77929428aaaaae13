# SPDX-License-Identifier: MIT
"""The maze as the tests see it: its cells and directions, the seed tool's
output (tests/support/maze_for_seed, the game's own generator run for one seed),
and a breadth-first search of our own to walk it."""

import collections
import subprocess

from .waiting import DEFAULT_TIMEOUT

MAZE_SIZE = 42
CELL_WALL = "x"
CELL_OPEN = "."
# Arrow key names and the (x, z) step each one asks for.
DIRECTIONS = {"Left": (-1, 0), "Right": (1, 0), "Up": (0, -1), "Down": (0, 1)}
OPPOSITE = {"Left": "Right", "Right": "Left", "Up": "Down", "Down": "Up"}


def parse_seed_tool(text):
    """The seed tool's output as a dict: "seed", "maze" (the rows, index Z),
    "start" and "goal" as (x, z), and "shortest"."""
    lines = text.splitlines()
    at = lines.index("maze")
    fields = dict(line.split(" ", 1) for line in lines[:at])
    return {
        "seed": int(fields["seed"]),
        "maze": lines[at + 1:],
        "start": tuple(int(v) for v in fields["start"].split()),
        "goal": tuple(int(v) for v in fields["goal"].split()),
        "shortest": int(fields["shortest"]),
    }


def maze_for_seed(tool, seed):
    """What the seed tool at `tool` generates for `seed` (see parse_seed_tool)."""
    done = subprocess.run([tool, str(seed)], capture_output=True, text=True, check=True,
                          timeout=DEFAULT_TIMEOUT)
    return parse_seed_tool(done.stdout)


def is_open(maze, cell):
    x, z = cell
    return 0 <= z < len(maze) and 0 <= x < len(maze[z]) and maze[z][x] != CELL_WALL


def open_directions(maze, cell):
    """The arrows that lead from `cell` into an open cell, in DIRECTIONS' order."""
    return [name for name, (dx, dz) in DIRECTIONS.items()
            if is_open(maze, (cell[0] + dx, cell[1] + dz))]


def _search(maze, start):
    """Breadth-first from start (x, z) through the cells that are not walls:
    each reached cell with its distance and the (cell, arrow) it came by."""
    reached = {start: (0, None)}
    queue = collections.deque([start])
    while queue:
        cell = queue.popleft()
        for direction, (dx, dz) in DIRECTIONS.items():
            near = (cell[0] + dx, cell[1] + dz)
            if is_open(maze, near) and near not in reached:
                reached[near] = (reached[cell][0] + 1, (cell, direction))
                queue.append(near)
    return reached


def distances_from(maze, start):
    """The distance from start of every cell it reaches."""
    return {cell: distance for cell, (distance, _) in _search(maze, start).items()}


def shortest_route(maze, start, goal):
    """Arrow names of one shortest route from start (x, z) to goal (x, z)
    through the cells that are not walls, or None if there is none."""
    reached = _search(maze, start)
    if goal not in reached:
        return None
    route = []
    cell = goal
    while reached[cell][1]:
        cell, direction = reached[cell][1]
        route.append(direction)
    return route[::-1]
