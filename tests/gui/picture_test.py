# SPDX-License-Identifier: MIT
"""What the player sees: the whole frame pixel by pixel against the picture
the harness traces of the same scene, with the game's own textures too and
after a wall texture that could not be loaded; the lit colours of each kind
of face, the red ball at the centre of the screen wherever it goes, the
black goal. Most textures are written by the test: solid colours, so every
face shows one flat colour (the light's brightness for its direction times
the texture), or four texels of different colours, so a face shows how GL
filters and repeats them. The game's own are 256x256, so far away they are
minified, which those small ones never are.

    picture_test.py --game BIN --assets DIR --seed-tool BIN [--artifacts DIR]
"""

import os
import shutil
import struct
import tempfile
import unittest

import rig

WHITE = (255, 255, 255)
GREEN = (0, 255, 0)
# The fixed light seen from the fixed camera direction: brightness of a
# white surface by the way it faces.
BRIGHTNESS = {"top": 0.964, "front": 0.670, "right": 0.641, "left": 0.230}
TOLERANCE = 4  # levels of 255: rounding in the rasteriser
MIN_PIXELS = 200  # a face kind counts as seen with at least this many pixels
# The goal's lit side: where a white surface would show at least half its
# brightness under the light.
GOAL_LIT_SIDE = 0.5

# Four texels each, every one different, so that the blend across a face
# (linear filtering) and across its edges (repeating) shows in the picture.
WALL_TEXELS = [(255, 64, 64), (64, 255, 64), (64, 64, 255), (255, 255, 255)]
FLOOR_TEXELS = [(255, 255, 0), (0, 255, 255), (255, 0, 255), (128, 128, 128)]
# The tests that trace a frame keep two processors busy: the test traces the
# scene itself while the game draws on (1.7 to 1.8 measured).
TRACING = 2
TRACED_SCREEN = (320, 240)  # small, since the harness traces every pixel in Python
FIRST_TRACED_SEED = "1767225600"  # a maze whose first view has walls before the ball
TRACED_SEED = "1"  # another such maze, for the frames with the game's textures
# The game and the trace agree within 4 levels on all but half a percent of
# the pixels inside a surface; a wrong depth test, light, filter or wrap
# mode puts a tenth of the frame or more out.
TRACED_TOLERANCE = 4
MOST_PIXELS_OFF = 0.005


def read_texture(path):
    """The picture of one of the game's own texture files, 24-bit BMPs, as
    the game uploads it."""
    with open(path, "rb") as bmp:
        data = bmp.read()
    (offset,) = struct.unpack_from("<I", data, 10)
    width, height, _, bits = struct.unpack_from("<iiHH", data, 18)
    if bits != 24 or width <= 0 or height == 0:
        raise rig.RigError(f"{path}: expected a 24-bit picture, got {bits} bits, "
                           f"{width}x{height}")
    stride = (width * 3 + 3) // 4 * 4
    rows = []
    for y in range(abs(height)):
        at = offset + (height - 1 - y if height > 0 else y) * stride
        line = data[at:at + width * 3]
        rows.append([(line[x + 2], line[x + 1], line[x]) for x in range(0, width * 3, 3)])
    return rig.Image.from_rows(rows)


def lit(colour, brightness):
    return tuple(round(c * brightness) for c in colour)


def near(a, b):
    return all(abs(x - y) <= TOLERANCE for x, y in zip(a, b))


def pixels_near(picture, colour):
    return sum(count for seen, count in picture.colours().items() if near(tuple(seen), colour))


class WholeFrame(unittest.TestCase):

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="kelvaron-frame-")
        self.addCleanup(shutil.rmtree, self.folder)
        self.wall = rig.Image.from_rows([WALL_TEXELS[:2], WALL_TEXELS[2:]])
        self.floor = rig.Image.from_rows([FLOOR_TEXELS[:2], FLOOR_TEXELS[2:]])
        rig.write_bmp(os.path.join(self.folder, "1.bmp"), self.wall)
        rig.write_bmp(os.path.join(self.folder, "2.bmp"), self.floor)

    def check_frame(self, game, name, wall=None, floor=None):
        screen = game.screenshot()
        state = game.state()
        scene = rig.Scene(game.read_maze(), (state.player_x, state.player_z),
                          (state.step_x, state.step_z), game.goal(), wall or self.wall,
                          floor or self.floor)
        window = game.window_geometry()
        traced = rig.trace_scene(scene, window[2], window[3])
        found, compared = rig.differences(screen, window, traced, TRACED_TOLERANCE)
        rig.keep_picture(screen, f"{name}.png")
        rig.keep_picture(traced.image, f"{name}_traced.png")
        rig.keep_picture(rig.marked(screen, window, found), f"{name}_differences.png")
        self.assertGreater(compared, 0.8 * window[2] * window[3],
                           f"expected most of the {window} window compared, got {compared}")
        self.assertLessEqual(len(found), MOST_PIXELS_OFF * compared,
                             f"{name}: expected the frame as traced within {TRACED_TOLERANCE} "
                             f"levels, got {len(found)} of {compared} pixels off, e.g. (x, y, "
                             f"got, traced) {found[:5]}")

    @rig.case("traced_frame", processors=TRACING)
    def test_the_frame_is_the_scene_as_traced(self):
        with rig.start_game(rig.options.game, cwd=self.folder, screen=TRACED_SCREEN,
                            args=("--seed", FIRST_TRACED_SEED)) as game:
            game.window()
            self.check_frame(game, "frame_at_start")
            direction = rig.open_directions(game.read_maze(), game.where())[0]
            self.assertTrue(game.step(direction))
            self.check_frame(game, f"frame_after_{direction.lower()}")

    @rig.case("traced_frame_own_textures", processors=TRACING)
    def test_the_frame_with_the_game_s_own_textures_is_as_traced(self):
        # Seen from the camera, most of their texels fall several to a
        # pixel: the frame shows whether GL filters them linearly as well.
        wall = read_texture(os.path.join(rig.options.assets, "1.bmp"))
        floor = read_texture(os.path.join(rig.options.assets, "2.bmp"))
        with rig.start_game(rig.options.game, cwd=rig.options.assets, screen=TRACED_SCREEN,
                            args=("--seed", TRACED_SEED)) as game:
            game.window()
            self.check_frame(game, "frame_own_textures", wall, floor)

    @rig.case("wall_texture_missing_lit_white", processors=TRACING)
    def test_a_wall_texture_not_loaded_leaves_the_walls_and_ball_lit_white(self):
        # Without 1.bmp the walls are drawn untextured: white under the
        # light, and the ball keeps its red, as with a texture of one white
        # texel.
        os.remove(os.path.join(self.folder, "1.bmp"))
        with rig.start_game(rig.options.game, cwd=self.folder, screen=TRACED_SCREEN,
                            args=("--seed", TRACED_SEED)) as game:
            self.dismiss_box(game)
            game.window()
            self.check_frame(game, "frame_wall_texture_missing", wall=rig.solid_image(1, 1, WHITE))

    def dismiss_box(self, game):
        """Return in the loader's box once it has the focus, and its end."""
        def box_with_focus():
            boxes = [w for w in game.top_level_windows() if w[1] == rig.BOX_TITLE]
            if game.exited():
                raise rig.RigError(f"the game ended with status {game.wait_exit()} "
                                   f"before its box")
            return bool(boxes) and game.x_server.focused_window() == boxes[0][0]
        rig.wait_until(f"a box titled {rig.BOX_TITLE!r} with the focus", box_with_focus,
                       rig.DEFAULT_TIMEOUT, lambda: str(game.top_level_windows()))
        game.x_server.key("Return")
        rig.wait_until("the box to go after Return",
                       lambda: all(w[1] != rig.BOX_TITLE for w in game.top_level_windows()),
                       rig.DEFAULT_TIMEOUT, lambda: str(game.top_level_windows()))

    @rig.case("settled_only_while_drawing")
    def test_no_picture_is_taken_while_the_game_draws_nothing(self):
        # The frame on screen when the game is held is one it may be about to
        # replace (on a loaded machine, the one from before full screen).
        with rig.start_game(rig.options.game, cwd=self.folder, screen=TRACED_SCREEN) as game:
            game.window()
            with game.paused(), self.assertRaises(rig.RigError):
                game.screenshot(timeout=1)
            self.assertIsNotNone(game.screenshot())


class Picture(unittest.TestCase):

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="kelvaron-picture-")
        rig.write_bmp(os.path.join(self.folder, "1.bmp"), rig.solid_image(4, 4, WHITE))
        rig.write_bmp(os.path.join(self.folder, "2.bmp"), rig.solid_image(4, 4, GREEN))

    def tearDown(self):
        shutil.rmtree(self.folder)

    @rig.case("lit_faces")
    def test_each_kind_of_face_shows_its_lit_colour(self):
        with rig.start_game(rig.options.game, cwd=self.folder) as game:
            game.window()
            picture = game.screenshot()
            rig.keep_picture(picture, "picture_faces.png")
        floor = lit(GREEN, BRIGHTNESS["top"])
        self.assertGreater(pixels_near(picture, floor), MIN_PIXELS,
                           f"expected the floor in {floor}")
        for face, brightness in BRIGHTNESS.items():
            colour = lit(WHITE, brightness)
            self.assertGreater(pixels_near(picture, colour), MIN_PIXELS,
                               f"expected {face} faces of walls in {colour}; most common "
                               f"colours: {picture.colours().most_common(8)}")

    @rig.case("ball_at_centre")
    def test_the_red_ball_stays_at_the_centre_as_the_camera_follows(self):
        with rig.start_game(rig.options.game, cwd=self.folder) as game:
            game.window()
            direction = rig.open_directions(game.read_maze(), game.where())[0]
            pictures = [game.screenshot()]
            self.assertTrue(game.step(direction))
            pictures.append(game.screenshot())
            rig.keep_picture(pictures[1], "picture_after_step.png")
            width, height = pictures[0].width, pictures[0].height
        for when, picture in zip(("at the start", f"after a step {direction}"), pictures):
            red, green, blue = picture.pixel(width // 2, height // 2)
            self.assertTrue(red > 100 and green < 40 and blue < 40,
                            f"expected the red ball at the screen's centre {when}, "
                            f"got {(red, green, blue)}")

    @rig.case("black_goal", timeout=300)
    def test_the_goal_is_an_opaque_black_ball(self):
        # Standing next to the goal, it is in view below and ahead of the
        # ball. Its own pixels are judged, where the scene puts it: black on
        # the side the light falls on as well, where any colour at all of
        # the goal's would show brightest.
        with rig.start_game(rig.options.game, cwd=self.folder) as game:
            game.window()
            route = rig.shortest_route(game.read_maze(), game.where(), game.goal())
            for direction in route[:-1]:
                self.assertTrue(game.step(direction))
            picture = game.screenshot()
            state = game.state()
            scene = rig.Scene(game.read_maze(), (state.player_x, state.player_z),
                              (state.step_x, state.step_z), game.goal(),
                              rig.solid_image(4, 4, WHITE), rig.solid_image(4, 4, GREEN))
            window = game.window_geometry()
            rig.keep_picture(picture, "picture_goal.png")
        goal = rig.sphere_pixels(scene, window[2], window[3], "goal")
        lit_side = [pixel for pixel in goal if pixel[2] >= GOAL_LIT_SIDE]
        self.assertGreater(len(goal), MIN_PIXELS,
                           f"expected the goal in view at {scene.goal}, got {len(goal)} pixels")
        self.assertGreater(len(lit_side), MIN_PIXELS,
                           f"expected the goal's lit side in view, got {len(lit_side)} pixels")
        off = [(x, y, picture.pixel(window[0] + x, window[1] + y)) for x, y, _ in goal
               if not near(picture.pixel(window[0] + x, window[1] + y), (0, 0, 0))]
        self.assertEqual(len(off), 0,
                         f"expected the goal black, its lit side too; got {len(off)} of its "
                         f"{len(goal)} pixels otherwise, e.g. (x, y, got) {off[:5]}")


if __name__ == "__main__":
    rig.run_tests(__doc__)
