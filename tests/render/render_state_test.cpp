// SPDX-License-Identifier: MIT
// The GL state set at start-up and the textures given to the walls and the
// floor, read back from the GL double: without an X server, and for a
// missing picture as well as a loaded one.
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "gl_double.h"
#include "maze/game_state.h"
#include "recording_message_box.h"
#include "render/bmp.h"
#include "render/render_state.h"
#include "render/rgb_image.h"

namespace {

using Args = std::vector<double>;

std::string call_text(const GlCall& call)
{
    std::string text = call.name + "(";
    for (size_t i = 0; i < call.args.size(); ++i)
        text += (i ? ", " : "") + std::to_string(call.args[i]);
    return text + ")";
}

std::string calls_text(const std::vector<GlCall>& calls)
{
    std::string text;
    for (const GlCall& call : calls) text += "  " + call_text(call) + "\n";
    return text;
}

bool same_calls(const std::vector<GlCall>& a, const std::vector<GlCall>& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].name != b[i].name || a[i].args != b[i].args) return false;
    return true;
}

TEST(RenderState, StartUpSetsTheStateTheSceneReliesOnAndStopsAnyStep)
{
    gl_calls.clear();
    step_x = 3;
    step_z = -2;
    moving = true;
    init_render_state();
    // The light's w of 0 makes it directional; the values are the floats
    // the game passes, compared as they reach GL.
    const std::vector<GlCall> expected{
        {"glClearColor", {0, 0, 0, 1}},
        {"glEnable", {GL_DEPTH_TEST}},
        {"glEnable", {GL_TEXTURE_2D}},
        {"glEnable", {GL_CULL_FACE}},
        {"glPixelStorei", {GL_PACK_ALIGNMENT, 1}},
        {"glPixelStorei", {GL_UNPACK_ALIGNMENT, 1}},
        {"glShadeModel", {GL_SMOOTH}},
        {"glLightfv", {GL_LIGHT0, GL_AMBIENT, 0.03f, 0.03f, 0.03f, 1}},
        {"glLightfv", {GL_LIGHT0, GL_DIFFUSE, 0.95f, 0.95f, 0.95f, 1}},
        {"glLightfv", {GL_LIGHT0, GL_POSITION, 20, 7, 41, 0}},
        {"glEnable", {GL_LIGHT0}},
        {"glEnable", {GL_LIGHTING}},
        {"glEnable", {GL_COLOR_MATERIAL}},
    };
    EXPECT_TRUE(same_calls(gl_calls, expected)) << "expected:\n"
                                                << calls_text(expected) << "got:\n"
                                                << calls_text(gl_calls);
    EXPECT_EQ(step_x, 0);
    EXPECT_EQ(step_z, 0);
    EXPECT_FALSE(moving);
}

// A 2x2 picture of 24 bits with its file header; rows of 6 bytes padded to
// 8, bottom row first, each pixel blue, green, red.
std::vector<unsigned char> two_by_two_bmp()
{
    std::vector<unsigned char> file{'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,  40,
                                    0,   0,   0,  2, 0, 0, 0, 2, 0, 0, 0,  1, 0, 24, 0};
    file.resize(54, 0);
    const unsigned char rows[16] = {30, 20, 10, 60, 50, 40, 0, 0, 90, 80, 70, 120, 110, 100, 0, 0};
    file.insert(file.end(), rows, rows + sizeof rows);
    return file;
}

struct TextureCase {
    const char* name;
    bool file_present;
    Args upload;  // gluBuild2DMipmaps: target, components, size, format, type, first texel
    size_t boxes;
};

void PrintTo(const TextureCase& c, std::ostream* out)
{
    *out << c.name;
}

class LoadTexture : public ::testing::TestWithParam<TextureCase> {};

// Whatever the picture, the texture repeats and is filtered linearly both
// ways; a picture that cannot be loaded leaves a white texel, so the walls
// or floor show lit and untextured rather than black.
TEST_P(LoadTexture, UploadsThePictureOrAWhiteTexelWithTheGameFilters)
{
    const TextureCase& c = GetParam();
    const std::string path =
        ::testing::TempDir() + "render_state_" + std::to_string(getpid()) + "_" + c.name + ".bmp";
    std::remove(path.c_str());
    if (c.file_present) {
        const std::vector<unsigned char> bytes = two_by_two_bmp();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    gl_calls.clear();
    recorded_boxes.clear();
    RgbImage* image = nullptr;
    uint32_t texture = UINT32_MAX;
    ::testing::internal::CaptureStderr();  // a missing picture is also told there
    load_texture(path.c_str(), image, texture);
    ::testing::internal::GetCapturedStderr();
    std::remove(path.c_str());

    EXPECT_EQ(image != nullptr, c.file_present);
    EXPECT_EQ(recorded_boxes.size(), c.boxes);
    ASSERT_FALSE(gl_calls.empty());
    ASSERT_EQ(gl_calls[0].name, "glGenTextures");
    const double name = gl_calls[0].args[1];
    EXPECT_EQ(texture, name) << "expected the generated name kept";
    const std::vector<GlCall> expected{
        {"glGenTextures", {1, name}},
        {"glBindTexture", {GL_TEXTURE_2D, name}},
        {"glPixelStorei", {GL_UNPACK_ALIGNMENT, 1}},
        {"glTexParameteri", {GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT}},
        {"glTexParameteri", {GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT}},
        {"gluBuild2DMipmaps", c.upload},
        {"glTexParameteri", {GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR}},
        {"glTexParameteri", {GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR}},
    };
    EXPECT_TRUE(same_calls(gl_calls, expected)) << "expected:\n"
                                                << calls_text(expected) << "got:\n"
                                                << calls_text(gl_calls);
    free_rgb_image(image);
}

const TextureCase TEXTURES[] = {
    {"loaded", true, {GL_TEXTURE_2D, GL_RGB, 2, 2, GL_RGB, GL_UNSIGNED_BYTE, 10, 20, 30}, 0},
    {"missing", false, {GL_TEXTURE_2D, GL_RGB, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, 255, 255, 255}, 1},
};

INSTANTIATE_TEST_SUITE_P(Pictures, LoadTexture, ::testing::ValuesIn(TEXTURES),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
