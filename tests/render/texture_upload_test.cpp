// SPDX-License-Identifier: MIT
// The texture upload through the real Mesa GL and GLU on an X server (the
// rig's private Xvfb, which tests/support/run_in_x_server starts around it):
// pictures whose width is not a power of two while their height is (the
// sizes GLU's own scale garbles) must come back from level 0 exactly as the
// box filter scales them, and a one-colour picture must have every level
// down to 1x1, each of that colour.
#include <GL/freeglut.h>
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "render/rgb_image.h"
#include "render/texture_scale.h"
#include "render/texture_upload.h"

namespace {

using Bytes = std::vector<unsigned char>;

struct Size {
    int width, height;
};

std::string name_of(const Size& s)
{
    return std::to_string(s.width) + "x" + std::to_string(s.height);
}

void PrintTo(const Size& s, std::ostream* out)
{
    *out << name_of(s);
}

// Every pixel different from its neighbours, so a misplaced row shows.
Bytes pattern(const Size& s)
{
    Bytes out;
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
            out.insert(out.end(), {static_cast<unsigned char>(40 + 50 * y + 7 * x),
                                   static_cast<unsigned char>(250 - 30 * x),
                                   static_cast<unsigned char>(13 * (x + y) + 100)});
    return out;
}

Bytes uniform(const Size& s)
{
    Bytes out;
    for (int i = 0; i < s.width * s.height; ++i) out.insert(out.end(), {10, 200, 30});
    return out;
}

class TextureUpload : public ::testing::TestWithParam<Size> {
protected:
    static void SetUpTestSuite()
    {
        int argc = 1;
        char name[] = "texture_upload_test";
        char* argv[] = {name, nullptr};
        glutInit(&argc, argv);
        glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
        glutInitWindowSize(64, 64);
        glutCreateWindow("texture upload");
    }

    // The connection must close before the private server stops, or Xlib
    // ends the program on the lost connection.
    static void TearDownTestSuite() { glutExit(); }

    // Builds the levels as load_texture does and returns the level's texels.
    static Bytes upload_and_read(Bytes& pixels, const Size& s, int level, Size* level_size)
    {
        RgbImage image{s.width, s.height, pixels.data()};
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        build_texture_levels(image);
        return read_level(level, level_size);
    }

    static Bytes read_level(int level, Size* level_size)
    {
        GLint width = 0, height = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &height);
        *level_size = {width, height};
        Bytes texels(static_cast<size_t>(width) * height * 3, 0xAB);
        if (!texels.empty())
            glGetTexImage(GL_TEXTURE_2D, level, GL_RGB, GL_UNSIGNED_BYTE, texels.data());
        return texels;
    }
};

// The first texel that differs, as "row r col c: expected ... got ...".
std::string first_difference(const Bytes& expected, const Bytes& got, int width)
{
    for (size_t i = 0; i + 2 < expected.size() && i + 2 < got.size(); i += 3)
        if (expected[i] != got[i] || expected[i + 1] != got[i + 1] || expected[i + 2] != got[i + 2])
            return "row " + std::to_string(i / 3 / width) + " col " +
                   std::to_string(i / 3 % width) + ": expected " + std::to_string(expected[i]) +
                   " " + std::to_string(expected[i + 1]) + " " + std::to_string(expected[i + 2]) +
                   ", got " + std::to_string(got[i]) + " " + std::to_string(got[i + 1]) + " " +
                   std::to_string(got[i + 2]);
    return expected.size() == got.size() ? "none" : "sizes differ";
}

TEST_P(TextureUpload, LevelZeroIsTheBoxScale)
{
    const Size s = GetParam();
    Bytes pixels = pattern(s);
    const Bytes loaded = pixels;
    Size level0{};
    const Bytes texels = upload_and_read(pixels, s, 0, &level0);
    const Size expected_size{texture_side(s.width), texture_side(s.height)};
    ASSERT_EQ(name_of(level0), name_of(expected_size)) << "expected level 0 of " << name_of(s);
    Bytes expected(texels.size());
    scale_rgb_pixels(loaded.data(), s.width, s.height, expected.data(), expected_size.width,
                     expected_size.height);
    EXPECT_TRUE(texels == expected) << name_of(s) << " first difference at "
                                    << first_difference(expected, texels, level0.width);
    EXPECT_TRUE(pixels == loaded) << "expected the loaded picture left as it was";
}

// The whole chain is built: each level halves the sides of the one before
// (a side of 1 stays 1) down to 1x1, and every level keeps the colour.
TEST_P(TextureUpload, EveryLevelOfOneColourIsThatColour)
{
    const Size s = GetParam();
    Bytes pixels = uniform(s);
    Size level_size{};
    upload_and_read(pixels, s, 0, &level_size);
    Size expected_size{texture_side(s.width), texture_side(s.height)};
    for (int level = 0;; ++level) {
        const Bytes texels = read_level(level, &level_size);
        ASSERT_EQ(name_of(level_size), name_of(expected_size))
            << name_of(s) << ": expected level " << level << " of that size";
        const Bytes expected = uniform(level_size);
        EXPECT_TRUE(texels == expected)
            << name_of(s) << " level " << level << " (" << name_of(level_size)
            << ") first difference at " << first_difference(expected, texels, level_size.width);
        if (expected_size.width == 1 && expected_size.height == 1) break;
        expected_size = {std::max(1, expected_size.width / 2),
                         std::max(1, expected_size.height / 2)};
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, TextureUpload,
                         ::testing::Values(Size{3, 2}, Size{9, 2}, Size{3, 4}, Size{5, 4},
                                           Size{300, 256}, Size{255, 256}, Size{2, 3}, Size{3, 3},
                                           Size{4, 4}, Size{256, 256}, Size{1, 1}),
                         [](const auto& info) { return name_of(info.param); });

}  // namespace
