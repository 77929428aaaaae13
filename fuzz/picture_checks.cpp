// SPDX-License-Identifier: MIT
// The rules the fuzz targets hold the loader's results to.
#include "picture_checks.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "render/rgb_image.h"

namespace {

// Kept where the optimiser cannot drop the reads that feed it.
volatile unsigned pixel_sink;

size_t pixel_bytes(const RgbImage& image)
{
    // Both sides are widened before multiplying, so the product is formed in size_t and not in
    // int. Three bytes a pixel with no row padding: 2x3 gives 18.
    return static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 3;
}

std::string sides(const RgbImage* image)
{
    // The arguments of require are built even when the rule holds, so a null picture must be
    // printable here.
    if (!image) return "no picture";
    return std::to_string(image->width) + "x" + std::to_string(image->height);
}

}  // namespace

void fail_rule(const char* rule, const std::string& expected, const std::string& got)
{
    std::fprintf(stderr, "loader rule broken: %s: expected %s, got %s\n", rule, expected.c_str(),
                 got.c_str());
    std::abort();
}

std::string failure_name(BmpFailure reason)
{
    switch (reason) {
    case BmpFailure::none: return "none";
    case BmpFailure::open_failed: return "open_failed";
    case BmpFailure::unknown_format: return "unknown_format";
    case BmpFailure::conversion_error: return "conversion_error";
    case BmpFailure::out_of_memory: return "out_of_memory";
    }
    // Reached only by a value outside the enumerators, which is then shown as its number.
    return "BmpFailure " + std::to_string(static_cast<int>(reason));
}

void check_parse_result(const RgbImage* image, BmpFailure reason)
{
    if (!image) {
        // open_failed is refused here because a parse works on bytes already in memory and opens
        // nothing.
        require(reason == BmpFailure::unknown_format || reason == BmpFailure::conversion_error ||
                    reason == BmpFailure::out_of_memory,
                "a parse without a picture gives a parse's reason",
                "unknown_format, conversion_error or out_of_memory", failure_name(reason));
        return;
    }
    require(reason == BmpFailure::none, "a picture comes with the reason none", "none",
            failure_name(reason));
    // Checked before the pixel count and the read loop, which both rely on positive, bounded
    // sides.
    const bool sides_in_range = image->width >= 1 && image->width <= BMP_MAX_SIDE &&
                                image->height >= 1 && image->height <= BMP_MAX_SIDE;
    require(sides_in_range, "both sides within 1..BMP_MAX_SIDE",
            "sides within 1.." + std::to_string(BMP_MAX_SIDE), sides(image));
    require(static_cast<long>(image->width) * image->height <= BMP_MAX_PIXELS,
            "pixels within BMP_MAX_PIXELS", "at most " + std::to_string(BMP_MAX_PIXELS),
            sides(image));
    require(image->pixels != nullptr, "a picture has pixels", "a pixel buffer", "null");
    // Folding each byte into the sum forces a real read of the whole buffer, so a sanitizer
    // reports one shorter than the sides promise. Unsigned overflow just wraps.
    unsigned sum = 0;
    const size_t bytes = pixel_bytes(*image);
    for (size_t i = 0; i < bytes; ++i) sum = sum * 31 + image->pixels[i];
    pixel_sink = sum;
}

void require_same_picture(const RgbImage* expected, const RgbImage* got, const char* rule)
{
    // Once this holds, both are null or neither is, so testing expected alone is enough below.
    require((expected == nullptr) == (got == nullptr), rule, sides(expected), sides(got));
    if (!expected) return;
    // Sides come before the bytes: 2x3 and 3x2 both hold 18 bytes and could compare equal.
    require(expected->width == got->width && expected->height == got->height, rule, sides(expected),
            sides(got));
    require(std::memcmp(expected->pixels, got->pixels, pixel_bytes(*expected)) == 0, rule,
            "the same pixels", "other pixels");
}

unsigned char* exact_copy(const unsigned char* data, size_t size)
{
    // malloc(0) may return null, so an empty input asks for one byte and null still means failure.
    auto* copy = static_cast<unsigned char*>(std::malloc(size ? size : 1));
    if (!copy) std::abort();
    // Skipped when empty, since data may then be null, which memcpy does not allow.
    if (size) std::memcpy(copy, data, size);
    return copy;
}
