// SPDX-License-Identifier: MIT
// The scale to power-of-two sides that comes before the texture upload: the
// side chosen for each size, and the exact values of the area-weighted box
// filter on small pictures worked out by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/texture_scale.h"

namespace {

using Bytes = std::vector<unsigned char>;

struct SideCase {
    int side;
    int expected;
};

void PrintTo(const SideCase& c, std::ostream* out)
{
    *out << c.side;
}

class TextureSide : public ::testing::TestWithParam<SideCase> {};

// The midpoint between two powers goes to the larger one: 3 becomes 4, 6 becomes 8 and 12 becomes
// 16. Between 256 and 512 the midpoint is 384, so 383 still goes down to 256 while 384 goes up to
// 512.
TEST_P(TextureSide, NearestPowerOfTwoTiesUp)
{
    EXPECT_EQ(texture_side(GetParam().side), GetParam().expected)
        << "expected side " << GetParam().side << " to become " << GetParam().expected;
}

INSTANTIATE_TEST_SUITE_P(Sides, TextureSide,
                         ::testing::Values(SideCase{1, 1}, SideCase{2, 2}, SideCase{3, 4},
                                           SideCase{4, 4}, SideCase{5, 4}, SideCase{6, 8},
                                           SideCase{7, 8}, SideCase{9, 8}, SideCase{12, 16},
                                           SideCase{255, 256}, SideCase{256, 256},
                                           SideCase{300, 256}, SideCase{383, 256},
                                           SideCase{384, 512}, SideCase{16383, 16384},
                                           SideCase{16384, 16384}));

// One grey channel repeated as red, green and blue + 1, + 2 so the channels
// are seen to stay apart.
Bytes grey_pixels(std::initializer_list<int> values)
{
    // A value of 240 gives the bytes 240, 241, 242. Values above 253 would wrap in the cast, so
    // the cases stay below that.
    Bytes out;
    for (int v : values)
        out.insert(out.end(), {static_cast<unsigned char>(v), static_cast<unsigned char>(v + 1),
                               static_cast<unsigned char>(v + 2)});
    return out;
}

// Both pictures are three bytes a pixel with no padding between rows, so each vector holds width *
// height * 3 bytes.
struct ScaleCase {
    const char* name;
    int from_width, from_height;
    Bytes from;
    int to_width, to_height;
    Bytes expected;
};

std::vector<ScaleCase> scale_cases()
{
    // In Widen3To4 the second output covers one unit of 0 and two of 120, so 240 / 3 = 80. In
    // Narrow5To4 the outputs are 5 units wide: the first takes four units of 0 and one of 50,
    // giving 10, the second three of 50 and two of 100, giving 70. For rounding, 30 and 41 average
    // 35.5 and become 36, while the square's 61 / 4 = 15.25 becomes 15.
    return {
        // 3 -> 4: output pixels cover [0,3) [3,6) [6,9) [9,12) of source pixels 4 units wide.
        {"Widen3To4", 3, 1, grey_pixels({0, 120, 240}), 4, 1, grey_pixels({0, 80, 160, 240})},
        {"Heighten3To4", 1, 3, grey_pixels({0, 120, 240}), 1, 4, grey_pixels({0, 80, 160, 240})},
        {"Narrow5To4", 5, 1, grey_pixels({0, 50, 100, 150, 200}), 4, 1,
         grey_pixels({10, 70, 130, 190})},
        {"HalveRoundsHalfUp", 4, 1, grey_pixels({10, 20, 30, 41}), 2, 1, grey_pixels({15, 36})},
        {"SquareToOne", 2, 2, grey_pixels({0, 10, 20, 31}), 1, 1, grey_pixels({15})},
        {"SameSizeIsACopy", 2, 2, grey_pixels({9, 99, 199, 250}), 2, 2,
         grey_pixels({9, 99, 199, 250})},
        {"WidenKeepsRowsApart", 3, 2, grey_pixels({0, 120, 240, 30, 30, 30}), 4, 2,
         grey_pixels({0, 80, 160, 240, 30, 30, 30, 30})},
    };
}

void PrintTo(const ScaleCase& c, std::ostream* out)
{
    *out << c.name;
}

class ScaleRgbPixels : public ::testing::TestWithParam<ScaleCase> {};

// Decimal text lets a failed comparison show both pictures as readable numbers.
std::string listing(const Bytes& bytes)
{
    std::string out;
    for (unsigned char b : bytes) out += std::to_string(b) + " ";
    return out;
}

TEST_P(ScaleRgbPixels, AreaWeightedValues)
{
    const ScaleCase& c = GetParam();
    // Filled with a value that no case expects, so a byte the scaler leaves unwritten shows up
    // instead of passing as black.
    Bytes out(static_cast<size_t>(c.to_width) * c.to_height * 3, 0xAB);
    scale_rgb_pixels(c.from.data(), c.from_width, c.from_height, out.data(), c.to_width,
                     c.to_height);
    EXPECT_EQ(listing(out), listing(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Pictures, ScaleRgbPixels, ::testing::ValuesIn(scale_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A picture of one colour is that colour at any size, to the last texel.
TEST(ScaleRgbPixels, UniformStaysUniform)
{
    // Each row is source width and height, then target width and height. Ratios such as 300 to 256
    // split source pixels between outputs; if the weights did not add up to the whole, a channel
    // would drift by one.
    const int sizes[][4] = {{3, 2, 4, 2},         {9, 2, 8, 2}, {3, 4, 4, 4}, {300, 256, 256, 256},
                            {255, 256, 256, 256}, {7, 5, 8, 4}, {1, 1, 4, 8}, {640, 1, 512, 1}};
    for (const auto& s : sizes) {
        Bytes from(static_cast<size_t>(s[0]) * s[1] * 3);
        for (size_t i = 0; i < from.size(); i += 3) {
            from[i] = 10;
            from[i + 1] = 200;
            // The top of the byte range, where a sum rounded too high would wrap round to 0.
            from[i + 2] = 255;
        }
        // Zero differs from all three channels, so an unwritten texel fails.
        Bytes out(static_cast<size_t>(s[2]) * s[3] * 3, 0);
        scale_rgb_pixels(from.data(), s[0], s[1], out.data(), s[2], s[3]);
        // ASSERT ends the test at the first wrong texel, which keeps one fault from printing a
        // message for each texel of a large picture.
        for (size_t i = 0; i < out.size(); i += 3)
            ASSERT_TRUE(out[i] == 10 && out[i + 1] == 200 && out[i + 2] == 255)
                << s[0] << "x" << s[1] << " -> " << s[2] << "x" << s[3] << ": expected texel "
                << i / 3 << " to be 10 200 255, got " << int(out[i]) << " " << int(out[i + 1])
                << " " << int(out[i + 2]);
    }
}

}  // namespace
