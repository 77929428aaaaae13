// SPDX-License-Identifier: MIT
// The box filter that scales a picture to power-of-two sides before the
// texture upload. Pure: pixels in, pixels out, no GL, so it tests alone.
#include "render/texture_scale.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// On one axis, source pixel j covers [j * to, (j + 1) * to) and destination
// pixel i covers [i * from, (i + 1) * from): in these units every overlap is
// a whole number, and the weights of one destination pixel add up to `from`.
struct Span {
    int64_t first;  // first source pixel that destination pixel i touches
    int64_t last;   // last one
};

Span source_span(int64_t i, int64_t from, int64_t to)
{
    return {i * from / to, ((i + 1) * from - 1) / to};
}

uint64_t overlap(int64_t j, int64_t i, int64_t from, int64_t to)
{
    const int64_t start = j * to > i * from ? j * to : i * from;
    const int64_t end = (j + 1) * to < (i + 1) * from ? (j + 1) * to : (i + 1) * from;
    return static_cast<uint64_t>(end - start);
}

// sums[x * 3 + c]: the source rows under destination row y, weighted.
void sum_source_rows(const unsigned char* from, int64_t width, int64_t from_height,
                     int64_t to_height, int64_t y, std::vector<uint64_t>& sums)
{
    const Span rows = source_span(y, from_height, to_height);
    sums.assign(static_cast<size_t>(width * 3), 0);
    for (int64_t r = rows.first; r <= rows.last; ++r) {
        const uint64_t weight = overlap(r, y, from_height, to_height);
        const unsigned char* row = from + r * width * 3;
        for (int64_t k = 0; k < width * 3; ++k) sums[static_cast<size_t>(k)] += weight * row[k];
    }
}

void blend_columns(const std::vector<uint64_t>& sums, int64_t from_width, int64_t to_width,
                   uint64_t divisor, unsigned char* out)
{
    for (int64_t x = 0; x < to_width; ++x) {
        const Span columns = source_span(x, from_width, to_width);
        for (int c = 0; c < 3; ++c) {
            uint64_t total = 0;
            for (int64_t j = columns.first; j <= columns.last; ++j)
                total += overlap(j, x, from_width, to_width) * sums[static_cast<size_t>(j * 3 + c)];
            out[x * 3 + c] = static_cast<unsigned char>((total + divisor / 2) / divisor);
        }
    }
}

}  // namespace

int texture_side(int side)
{
    int power = 1;
    while (power <= side / 2) power *= 2;
    const bool round_up = 2LL * side >= 3LL * power && power <= INT32_MAX / 2;
    return round_up ? 2 * power : power;
}

void scale_rgb_pixels(const unsigned char* from, int from_width, int from_height, unsigned char* to,
                      int to_width, int to_height)
{
    const uint64_t divisor = static_cast<uint64_t>(from_width) * static_cast<uint64_t>(from_height);
    std::vector<uint64_t> sums;
    for (int64_t y = 0; y < to_height; ++y) {
        sum_source_rows(from, from_width, from_height, to_height, y, sums);
        blend_columns(sums, from_width, to_width, divisor, to + y * to_width * 3);
    }
}
