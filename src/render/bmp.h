// SPDX-License-Identifier: MIT
// The BMP loader. The parse is pure (bytes in, a picture or the reason it
// failed out), so tests and the fuzzer drive it without files or windows;
// load_bmp wraps it with the file reading and tells the player what failed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct RgbImage;

// Why a picture could not be delivered; each reason has its own message.
enum class BmpFailure : std::uint8_t {
    none,
    open_failed,       // missing, unreadable, empty, or not a regular file
    unknown_format,    // a bitmap header that is neither 12 nor 40 bytes long
    conversion_error,  // pixel data that cannot be turned into 24-bit colour
    out_of_memory,
};

// Largest side and pixel count a picture may have; anything larger is
// refused before a byte is allocated for it.
constexpr long BMP_MAX_SIDE = 16384;
constexpr long BMP_MAX_PIXELS = 64L * 1024 * 1024;

// How much of a file load_bmp reads first: no header, colour table and
// bit-field masks together reach this far. It reads on only for pixels.
constexpr size_t BMP_FIRST_READ = size_t{64} * 1024;

// Decodes a whole BMP file (with or without its 14-byte file header) held in
// memory. Returns a new picture that the caller frees with free_rgb_image, or
// null with the reason in *failure. Reads nothing outside bytes[0, size).
RgbImage* parse_bmp(const unsigned char* bytes, size_t size, BmpFailure* failure);

// How many bytes of a file the picture whose first `size` bytes these are
// needs in all: the end of its pixels once the headers say where they lie,
// otherwise `size` itself. Lets the file be read no further than needed.
uint64_t bmp_bytes_wanted(const unsigned char* bytes, size_t size);

// The text the player is shown for a failure; the file name fills in the
// message of a file that could not be opened. Empty for BmpFailure::none.
std::string bmp_failure_message(BmpFailure failure, const char* file_name);

// The same text as standard error prints it, a line ended by one newline:
// the message of a file that could not be opened brings its own, the others
// get one. The box shows bmp_failure_message as it is.
std::string bmp_failure_line(BmpFailure failure, const char* file_name);

// Reads the named file, decodes it, and on failure writes the message to
// standard error and shows it in a box captioned "Error"; then null.
RgbImage* load_bmp(const char* file_name);

void free_rgb_image(RgbImage* image);
