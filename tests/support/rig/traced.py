# SPDX-License-Identifier: MIT
"""The picture the game must draw, worked out here by casting a ray through
every pixel, so a screenshot can be held to it pixel by pixel.

The scene is simple enough to trace exactly: unit wall blocks on the grid,
floor squares, two spheres of radius 0.5, one directional light and a
camera that only moves. Every surface is lit at a brightness fixed by the
way it faces (the light is directional and the camera never turns), times
its texture sampled as the game has GL sample it: bilinear, repeating. The
two spheres are tinted by the wall texture's colour at (0, 1), the last
texture coordinate the grid sends before them. Only faces the game draws
can be seen: every ray runs downward and toward -Z, so no back or bottom
face ever meets one, and a side that touches another wall is inside the
solid the walls make.
"""

import collections
import math

from .pictures import Image
from .seeds import CELL_WALL, MAZE_SIZE

FIELD_OF_VIEW = 60.0  # degrees, vertical
EYE_ABOVE = 3.5  # above the ball's centre
EYE_BEHIND = 3.0  # toward +Z, the viewer
RADIUS = 0.5  # of both spheres
LIGHT = (20.0, 7.0, 41.0)  # the light's direction, in eye coordinates
AMBIENT = 0.2 + 0.03  # the global ambient light plus the light's own
DIFFUSE = 0.95
SPHERES = (("ball", (1.0, 0.0, 0.0)), ("goal", (0.0, 0.0, 0.0)))
FACES = {"top": (0, 1, 0), "floor": (0, 1, 0), "front": (0, 0, 1),
         "left": (-1, 0, 0), "right": (1, 0, 0)}

# What the game shows: its maze (42 rows of "x" and "."), the ball's cell
# and step offset in eighths, the goal's cell, and the two textures (Image).
Scene = collections.namedtuple("Scene", "maze ball step goal wall_texture floor_texture")
# The picture, and for each pixel whether it lies well inside one surface
# (1) or on an edge between two (0), where a rasteriser may go either way.
Traced = collections.namedtuple("Traced", "image comparable")


def _normalise(v):
    length = math.sqrt(sum(c * c for c in v))
    return tuple(c / length for c in v)


def _dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def sample(texture, s, t):
    """The texture at (s, t) as GL samples it, bilinear and repeating; t = 0
    is the picture's bottom row, as the game uploads it. Values 0 to 1."""
    u, v = s * texture.width - 0.5, t * texture.height - 0.5
    column, row = math.floor(u), math.floor(v)
    across, up = u - column, v - row
    colour = [0.0, 0.0, 0.0]
    for dc, wc in ((0, 1.0 - across), (1, across)):
        for dr, wr in ((0, 1.0 - up), (1, up)):
            texel = texture.pixel((column + dc) % texture.width,
                                  texture.height - 1 - (row + dr) % texture.height)
            for c in range(3):
                colour[c] += wc * wr * texel[c] / 255.0
    return colour


class _Tracer:
    def __init__(self, scene, width, height):
        self.scene = scene
        (bx, bz), (sx, sz) = scene.ball, scene.step
        self.centres = {"ball": (bx + 0.125 * sx + 0.5, 0.5, bz + 0.125 * sz + 0.5),
                        "goal": (scene.goal[0] + 0.5, 0.5, scene.goal[1] + 0.5)}
        ball = self.centres["ball"]
        self.eye = (ball[0], ball[1] + EYE_ABOVE, ball[2] + EYE_BEHIND)
        # gluLookAt's basis: the camera only moves, so it is the same for every frame.
        self.forward = _normalise((0.0, -EYE_ABOVE, -EYE_BEHIND))
        self.side = (1.0, 0.0, 0.0)
        self.up = (0.0, -self.forward[2], self.forward[1])
        self.half_height = math.tan(math.radians(FIELD_OF_VIEW / 2))
        self.half_width = self.half_height * width / height
        self.width, self.height = width, height
        self.light = _normalise(LIGHT)
        self.lit = {kind: self.brightness(normal) for kind, normal in FACES.items()}
        self.tint = sample(scene.wall_texture, 0.0, 1.0)

    def brightness(self, normal):
        """The lit share of a white surface facing `normal` (world axes)."""
        in_eye = (_dot(self.side, normal), _dot(self.up, normal), -_dot(self.forward, normal))
        return min(1.0, AMBIENT + DIFFUSE * max(0.0, _dot(in_eye, self.light)))

    def project(self, point):
        """The window point (x, y) where `point` (world axes) is seen."""
        v = tuple(p - e for p, e in zip(point, self.eye))
        depth = _dot(v, self.forward)
        across = _dot(v, self.side) / (depth * self.half_width)
        up = _dot(v, self.up) / (depth * self.half_height)
        return (across + 1.0) * self.width / 2, (1.0 - up) * self.height / 2, depth

    def ray(self, x, y):
        """The direction through window point (x, y), y counted from the top."""
        across = (2.0 * x / self.width - 1.0) * self.half_width
        up = (1.0 - 2.0 * y / self.height) * self.half_height
        return tuple(across * s + up * u + f for s, u, f in zip(self.side, self.up, self.forward))

    def is_wall(self, col, row):
        return (0 <= col < MAZE_SIZE and 0 <= row < MAZE_SIZE
                and self.scene.maze[row][col] == CELL_WALL)

    def hit_grid(self, d):
        """(distance, (kind, col, row), s, t) of the first wall face or floor
        square along direction d, or None past the grid."""
        eye = self.eye
        # Nothing stands higher than 1: start where the ray comes down to it.
        t = (1.0 - eye[1]) / d[1]
        x, z = eye[0] + t * d[0], eye[2] + t * d[2]
        col, row = math.floor(x), math.floor(z)
        if self.is_wall(col, row):
            return t, ("top", col, row), x - col, row + 1 - z
        t_floor = -eye[1] / d[1]
        step = 1 if d[0] > 0 else -1
        t_col = (col + (step > 0) - eye[0]) / d[0] if d[0] else math.inf
        t_row = (row - eye[2]) / d[2]  # every ray runs toward -Z
        while min(t_col, t_row) < t_floor:
            if t_col < t_row:
                t, col = t_col, col + step
                t_col += abs(1.0 / d[0])
                if self.is_wall(col, row):
                    y, z = eye[1] + t * d[1], eye[2] + t * d[2]
                    if step > 0:
                        return t, ("left", col, row), z - row, y
                    return t, ("right", col, row), row + 1 - z, y
            else:
                t, row = t_row, row - 1
                t_row -= 1.0 / d[2]
                if self.is_wall(col, row):
                    return t, ("front", col, row), eye[0] + t * d[0] - col, eye[1] + t * d[1]
        if not (0 <= col < MAZE_SIZE and 0 <= row < MAZE_SIZE):
            return None
        x, z = eye[0] + t_floor * d[0], eye[2] + t_floor * d[2]
        return t_floor, ("floor", col, row), x - col, row + 1 - z

    def hit_sphere(self, d, centre):
        to_eye = tuple(e - c for e, c in zip(self.eye, centre))
        a, b = _dot(d, d), 2.0 * _dot(to_eye, d)
        c = _dot(to_eye, to_eye) - RADIUS * RADIUS
        root = b * b - 4 * a * c
        return None if root < 0 else (-b - math.sqrt(root)) / (2 * a)

    def trace(self, x, y):
        """(what is seen, its colour 0..1) through window point (x, y)."""
        d = self.ray(x, y)
        hit = self.hit_grid(d)
        for name, material in SPHERES:
            t = self.hit_sphere(d, self.centres[name])
            if t is not None and (hit is None or t < hit[0]):
                point = tuple(e + t * v for e, v in zip(self.eye, d))
                normal = _normalise(tuple(p - c for p, c in zip(point, self.centres[name])))
                lit = self.brightness(normal)
                hit = (t, (name,), tuple(lit * m * w for m, w in zip(material, self.tint)))
        if hit is None:
            return ("background",), (0.0, 0.0, 0.0)
        if len(hit) == 3:
            return hit[1], hit[2]
        _, surface, s, t = hit
        texture = self.scene.floor_texture if surface[0] == "floor" else self.scene.wall_texture
        return surface, tuple(self.lit[surface[0]] * c for c in sample(texture, s, t))


def trace_scene(scene, width, height):
    """The picture the game draws of `scene` in a width x height window."""
    tracer = _Tracer(scene, width, height)
    corners = [[tracer.trace(x, y)[0] for x in range(width + 1)] for y in range(height + 1)]
    rgb = bytearray(width * height * 3)
    comparable = bytearray(width * height)
    for y in range(height):
        for x in range(width):
            surface, colour = tracer.trace(x + 0.5, y + 0.5)
            at = y * width + x
            rgb[at * 3:at * 3 + 3] = bytes(min(255, round(c * 255)) for c in colour)
            comparable[at] = (surface == corners[y][x] == corners[y][x + 1]
                              == corners[y + 1][x] == corners[y + 1][x + 1])
    return Traced(Image(width, height, rgb), comparable)


def sphere_pixels(scene, width, height, name):
    """[(x, y, brightness)] of the window's pixels that lie well inside the
    sphere `name` ("ball" or "goal") where it shows, walls in front of it
    left out, with the lit share of a white surface there (1 on its lit
    side, AMBIENT on its unlit one). Only the square around the sphere's
    projected centre is traced, so this is quick at any window size."""
    tracer = _Tracer(scene, width, height)
    centre_x, centre_y, depth = tracer.project(tracer.centres[name])
    # The sphere's outline lies within this many pixels of its centre's
    # image, seen from as close as the camera ever comes.
    reach = 2 * RADIUS / (depth - RADIUS) / tracer.half_height * height / 2
    columns = range(max(0, math.floor(centre_x - reach)), min(width, math.ceil(centre_x + reach)))
    rows = range(max(0, math.floor(centre_y - reach)), min(height, math.ceil(centre_y + reach)))
    seen = {(x, y): tracer.trace(x, y)[0] == (name,)
            for y in range(rows.start, rows.stop + 1)
            for x in range(columns.start, columns.stop + 1)}
    found = []
    for y in rows:
        for x in columns:
            if not all(seen[x + dx, y + dy] for dx in (0, 1) for dy in (0, 1)):
                continue
            point_x, point_y = x + 0.5, y + 0.5
            if tracer.trace(point_x, point_y)[0] != (name,):
                continue
            d = tracer.ray(point_x, point_y)
            t = tracer.hit_sphere(d, tracer.centres[name])
            point = tuple(e + t * v for e, v in zip(tracer.eye, d))
            normal = _normalise(tuple(p - c for p, c in zip(point, tracer.centres[name])))
            found.append((x, y, tracer.brightness(normal)))
    return found


def differences(screen, window, traced, tolerance):
    """[(x, y, got, wanted)] of the comparable pixels of the window (x, y,
    width, height on `screen`) whose colour is off by more than `tolerance`
    levels, and how many pixels were compared. Only the part of the window
    on the screen counts."""
    left, top, width, _ = window
    found, compared = [], 0
    for y in range(min(traced.image.height, screen.height - top)):
        for x in range(min(width, screen.width - left)):
            if not traced.comparable[y * width + x]:
                continue
            compared += 1
            got, wanted = screen.pixel(left + x, top + y), traced.image.pixel(x, y)
            if any(abs(g - w) > tolerance for g, w in zip(got, wanted)):
                found.append((x, y, got, wanted))
    return found, compared


def marked(screen, window, found):
    """The screen with every differing pixel in magenta, for people to see."""
    rgb = bytearray(screen.rgb)
    for x, y, _, _ in found:
        at = ((window[1] + y) * screen.width + window[0] + x) * 3
        rgb[at:at + 3] = b"\xff\x00\xff"
    return Image(screen.width, screen.height, rgb)
