// SPDX-License-Identifier: MIT
// A loaded picture: tightly packed 24-bit pixels in red, green, blue order,
// rows from the bottom of the picture up, as the GL upload wants them.
#pragma once

#include <cstdint>

struct RgbImage {
    int32_t width;          // pixels
    int32_t height;         // pixels, the number of rows
    unsigned char* pixels;  // width * height * 3 bytes, no padding between rows
};
