"""What the player sees: the lit colours of each kind of face, the red ball
at the centre of the screen wherever it goes, the black goal. The textures
are solid colours written by the test, so every face shows one flat colour:
the light's brightness for its direction times the texture.

    picture_test.py --game BIN --assets DIR --seed-tool BIN [--artifacts DIR]
"""

import os
import shutil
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


def lit(colour, brightness):
    return tuple(round(c * brightness) for c in colour)


def near(a, b):
    return all(abs(x - y) <= TOLERANCE for x, y in zip(a, b))


def pixels_near(picture, colour):
    return sum(count for seen, count in picture.colours().items() if near(tuple(seen), colour))


class Picture(unittest.TestCase):

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="kelvaron-picture-")
        rig.write_bmp(os.path.join(self.folder, "1.bmp"), rig.solid_image(4, 4, WHITE))
        rig.write_bmp(os.path.join(self.folder, "2.bmp"), rig.solid_image(4, 4, GREEN))

    def tearDown(self):
        shutil.rmtree(self.folder)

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

    def test_the_goal_is_an_opaque_black_ball(self):
        # Standing next to the goal, it is in view below and ahead of the ball.
        with rig.start_game(rig.options.game, cwd=self.folder) as game:
            game.window()
            route = rig.shortest_route(game.read_maze(), game.where(), game.goal())
            for direction in route[:-1]:
                self.assertTrue(game.step(direction))
            picture = game.screenshot()
            rig.keep_picture(picture, "picture_goal.png")
        black = pixels_near(picture, (0, 0, 0))
        self.assertGreater(black, MIN_PIXELS,
                           f"expected the black goal beside the ball, got {black} black pixels")


if __name__ == "__main__":
    rig.run_tests(__doc__)
