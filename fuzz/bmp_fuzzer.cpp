// SPDX-License-Identifier: MIT
// The loader's fuzz target: any bytes through parse_bmp, the decode that
// load_bmp runs on a file's bytes. Every result must keep the rules of
// picture_checks.h, and the part of the bytes that the file layer would
// read (its first read, then as far as the headers say the pixels reach)
// must decode exactly as the whole buffer does, or a game would draw what
// a test of the bytes never saw.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "picture_checks.h"
#include "render/bmp.h"

namespace {

// The bytes that load_bmp hands to parse_bmp for a file holding `data`.
size_t file_layer_bytes(const unsigned char* data, size_t size)
{
    const size_t first = size < BMP_FIRST_READ ? size : BMP_FIRST_READ;
    const uint64_t wanted = bmp_bytes_wanted(data, first);
    if (wanted <= first) return first;
    return wanted < size ? static_cast<size_t>(wanted) : size;
}

// A short file read is decoded from a buffer of its own length, so a read
// beyond what the file layer fetched is caught.
void check_file_layer_view(const unsigned char* data, size_t size, const RgbImage* whole)
{
    const size_t read = file_layer_bytes(data, size);
    if (read == size) return;
    unsigned char* part = exact_copy(data, read);
    BmpFailure reason = BmpFailure::none;
    RgbImage* image = parse_bmp(part, read, &reason);
    check_parse_result(image, reason);
    require_same_picture(whole, image, "the bytes the file layer reads decode as the whole file");
    free_rgb_image(image);
    std::free(part);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    BmpFailure reason = BmpFailure::none;
    RgbImage* image = parse_bmp(data, size, &reason);
    check_parse_result(image, reason);
    if (size > 0) check_file_layer_view(data, size, image);
    free_rgb_image(image);
    return 0;
}
