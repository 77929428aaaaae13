// SPDX-License-Identifier: MIT
// The BMP loader: a table of hand-made files, each accepted kind with the
// exact RGB bytes it must deliver (bottom row first, 3 bytes a pixel), each
// refused one with its exact message; each size cap as a complete file one
// past it beside one at it; then the file layer (missing, empty, directory,
// FIFO, device, unreadable even to root) and running out of memory.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "recording_message_box.h"
#include "render/bmp.h"
#include "render/rgb_image.h"

namespace {

using Bytes = std::vector<unsigned char>;

constexpr uint32_t BI_RLE8 = 1;
constexpr uint32_t BI_RLE4 = 2;
constexpr uint32_t BI_BITFIELDS = 3;
constexpr uint32_t BI_JPEG = 4;
constexpr unsigned char PAD = 0xEE;  // row padding; must never reach the picture

struct Rgb {
    unsigned char r, g, b;
};

// The colours of the 3x2 test picture; bottom row A B C, top row D E F.
constexpr Rgb A{200, 10, 20}, B{30, 40, 250}, C{5, 6, 7};
constexpr Rgb D{255, 255, 0}, E{0, 128, 255}, F{90, 91, 92};

Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

void put_u16(Bytes& out, uint32_t value)
{
    out.push_back(static_cast<unsigned char>(value & 0xFF));
    out.push_back(static_cast<unsigned char>((value >> 8) & 0xFF));
}

void put_u32(Bytes& out, uint32_t value)
{
    put_u16(out, value & 0xFFFF);
    put_u16(out, value >> 16);
}

Bytes u32s(std::initializer_list<uint32_t> values)
{
    Bytes out;
    for (uint32_t v : values) put_u32(out, v);
    return out;
}

// A 40-byte header; a larger header_size pads it out with zeros to stand in
// for the later header kinds.
Bytes info_header(int32_t width, int32_t height, uint32_t bits, uint32_t compression = 0,
                  uint32_t used_colours = 0, uint32_t header_size = 40)
{
    Bytes h;
    put_u32(h, header_size);
    put_u32(h, static_cast<uint32_t>(width));
    put_u32(h, static_cast<uint32_t>(height));
    put_u16(h, 1);
    put_u16(h, bits);
    put_u32(h, compression);
    put_u32(h, 0);     // image size, unused for uncompressed data
    put_u32(h, 2835);  // 72 dots per inch
    put_u32(h, 2835);
    put_u32(h, used_colours);
    put_u32(h, 0);
    h.resize(header_size > 40 ? header_size : 40, 0);
    return h;
}

Bytes core_header(uint16_t width, uint16_t height, uint16_t bits)
{
    Bytes h;
    put_u32(h, 12);
    put_u16(h, width);
    put_u16(h, height);
    put_u16(h, 1);
    put_u16(h, bits);
    return h;
}

Bytes file_header(uint32_t file_size, uint32_t pixel_offset)
{
    Bytes h{'B', 'M'};
    put_u32(h, file_size);
    put_u32(h, 0);
    put_u32(h, pixel_offset);
    return h;
}

// A whole file whose pixel data starts right after the colour table.
Bytes bmp_file(const Bytes& header, const Bytes& table, const Bytes& pixels)
{
    const uint32_t offset = static_cast<uint32_t>(14 + header.size() + table.size());
    return file_header(static_cast<uint32_t>(offset + pixels.size()), offset) + header + table +
           pixels;
}

// Colour-table entries are blue, green, red, with a fourth byte after a
// 40-byte header; the rest of a table is filled with a colour no case uses.
Bytes palette(std::initializer_list<Rgb> colours, size_t entries, size_t entry_size)
{
    Bytes out;
    for (const Rgb& c : colours) out.insert(out.end(), {c.b, c.g, c.r});
    for (size_t i = colours.size(); i < entries; ++i) out.insert(out.end(), {1, 2, 3});
    if (entry_size == 4) {
        Bytes wide;
        for (size_t i = 0; i < out.size(); i += 3)
            wide.insert(wide.end(), {out[i], out[i + 1], out[i + 2], 0x55});
        return wide;
    }
    return out;
}

Bytes padded(Bytes row)
{
    while (row.size() % 4 != 0) row.push_back(PAD);
    return row;
}

// Pixels in a channel order: "bgr" as a 24-bit file holds them, "bgrx" as a
// 32-bit one does (junk in the fourth byte), "rgb" as the picture delivers them.
Bytes encode(const char* order, std::initializer_list<Rgb> pixels)
{
    Bytes out;
    for (const Rgb& p : pixels)
        for (const char* channel = order; *channel; ++channel)
            out.push_back(*channel == 'r'   ? p.r
                          : *channel == 'g' ? p.g
                          : *channel == 'b' ? p.b
                                            : 0x77);
    return out;
}

Bytes u16s(std::initializer_list<uint32_t> values)
{
    Bytes out;
    for (uint32_t v : values) put_u16(out, v);
    return out;
}

uint32_t rgb555(uint32_t r, uint32_t g, uint32_t b)
{
    return r << 10 | g << 5 | b;
}

uint32_t rgb565(uint32_t r, uint32_t g, uint32_t b)
{
    return r << 11 | g << 5 | b;
}

// The 3x2 picture's rows as 24-bit file rows, bottom row first.
Bytes picture_24_bottom_up()
{
    return padded(encode("bgr", {A, B, C})) + padded(encode("bgr", {D, E, F}));
}

Bytes picture_rgb()
{
    return encode("rgb", {A, B, C, D, E, F});
}

// Indices 0..5 into a table whose first entries are A..F.
Bytes picture_8_bottom_up()
{
    return padded({0, 1, 2}) + padded({3, 4, 5});
}

// A 1-bit picture of D with A in the last pixel of its last file row, and
// every pixel byte present, padding too: a size rule is all that can refuse
// it. The header gives its sides; `rows` is its height without the sign.
Bytes one_bit_file(const Bytes& header, uint32_t width, uint32_t rows)
{
    const size_t stride = (size_t{width} + 31) / 32 * 4;
    Bytes pixels(stride * rows, 0xFF);
    pixels[stride * (rows - 1) + (width - 1) / 8] ^=
        static_cast<unsigned char>(0x80 >> (width - 1) % 8);
    return bmp_file(header, palette({A, D}, 2, header.size() == 12 ? 3 : 4), pixels);
}

// A negative height makes a top-down file.
Bytes info_one_bit(int32_t width, int32_t height)
{
    return one_bit_file(info_header(width, height, 1), static_cast<uint32_t>(width),
                        static_cast<uint32_t>(std::abs(height)));
}

Bytes core_one_bit(uint16_t width, uint16_t height)
{
    return one_bit_file(core_header(width, height, 1), width, height);
}

// What a one_bit_file delivers: the last file row is the top, or the bottom
// when the file is top-down, and its last pixel is A.
Bytes one_bit_pixels(uint32_t width, uint32_t rows, bool top_down)
{
    Bytes out;
    for (size_t i = 0; i < size_t{width} * rows; ++i) out.insert(out.end(), {D.r, D.g, D.b});
    const size_t a = (top_down ? width - 1 : size_t{width} * rows - 1) * 3;
    out[a] = A.r;
    out[a + 1] = A.g;
    out[a + 2] = A.b;
    return out;
}

// A case's bytes are made by its test, not with the table: gtest copies
// every case into each of its tests when a test program starts, in each of
// the hundreds of processes ctest runs, and the size caps take megabytes.
struct AcceptedCase {
    const char* name;
    Bytes (*file)();
    int32_t width;
    int32_t height;
    Bytes (*pixels)();  // expected: RGB, bottom row first, no padding
};

// Full colour tables after an info header (four-byte entries) and a core
// header (three-byte entries), beginning with A..F.
Bytes table_40()
{
    return palette({A, B, C, D, E, F}, 256, 4);
}

Bytes table_12()
{
    return palette({A, B, C, D, E, F}, 256, 3);
}

// The case tables are laid out by hand: Debian 12's and Debian 13's
// clang-format disagree on where a short lambda in a table goes.
// clang-format off
std::vector<AcceptedCase> accepted_cases()
{
    return {
        {"Bits24_RowsOf9Bytes",
         [] { return bmp_file(info_header(3, 2, 24), {}, picture_24_bottom_up()); }, 3, 2,
         picture_rgb},
        {"Bits24_TopDown",
         [] {
             return bmp_file(info_header(3, -2, 24), {},
                             padded(encode("bgr", {D, E, F})) + padded(encode("bgr", {A, B, C})));
         },
         3, 2, picture_rgb},
        {"Bits24_NoFileHeader", [] { return info_header(3, 2, 24) + picture_24_bottom_up(); }, 3, 2,
         picture_rgb},
        {"Bits24_NoFileHeader_SkipsCountedTable",
         [] {
             return info_header(3, 2, 24, 0, 2) + palette({F, F}, 2, 4) + picture_24_bottom_up();
         },
         3, 2, picture_rgb},
        {"Bits24_FileHeader_IgnoresHugeColourCount",
         [] { return bmp_file(info_header(3, 2, 24, 0, 0xFFFFFFFF), {}, picture_24_bottom_up()); },
         3, 2, picture_rgb},
        {"Bits24_OffsetPastAGap",
         [] {
             return file_header(0, 14 + 40 + 16) + info_header(3, 2, 24) + Bytes(16, 0x99) +
                    picture_24_bottom_up();
         },
         3, 2, picture_rgb},
        {"Bits24_LastRowUnpadded",
         [] {
             return bmp_file(info_header(3, 2, 24), {},
                             padded(encode("bgr", {A, B, C})) + encode("bgr", {D, E, F}));
         },
         3, 2, picture_rgb},
        {"Bits24_OnePixel",
         [] { return bmp_file(info_header(1, 1, 24), {}, padded(encode("bgr", {E}))); }, 1, 1,
         [] { return encode("rgb", {E}); }},
        {"Bits32",
         [] {
             return bmp_file(info_header(3, 2, 32), {},
                             encode("bgrx", {A, B, C}) + encode("bgrx", {D, E, F}));
         },
         3, 2, picture_rgb},
        {"Bits32_Bitfields_RedInLowByte",
         [] {
             return bmp_file(info_header(2, 1, 32, BI_BITFIELDS),
                             u32s({0x000000FF, 0x0000FF00, 0x00FF0000}),
                             {A.r, A.g, A.b, 0, B.r, B.g, B.b, 0});
         },
         2, 1,
         [] {
             return encode("rgb", {A, B});
         }},
        {"Bits32_Bitfields_NoFileHeader",
         [] {
             return info_header(1, 1, 32, BI_BITFIELDS) +
                    u32s({0xFF000000, 0x00FF0000, 0x0000FF00}) + Bytes{0x11, C.b, C.g, C.r};
         },
         1, 1, [] { return encode("rgb", {C}); }},
        {"Bits16_555",
         [] {
             return bmp_file(info_header(3, 1, 16), {},
                             padded(u16s({rgb555(31, 0, 0), rgb555(0, 31, 16), rgb555(1, 2, 3)})));
         },
         3, 1, [] { return Bytes{255, 0, 0, 0, 255, 132, 8, 16, 25}; }},
        {"Bits16_555_TopBitIgnored",
         [] {
             return bmp_file(info_header(1, 1, 16), {}, padded(u16s({0x8000 | rgb555(0, 0, 31)})));
         },
         1, 1,
         [] {
             return Bytes{0, 0, 255};
         }},
        {"Bits16_Bitfields_565",
         [] {
             return bmp_file(info_header(2, 1, 16, BI_BITFIELDS), u32s({0xF800, 0x07E0, 0x001F}),
                             u16s({rgb565(31, 63, 0), rgb565(0, 32, 31)}));
         },
         2, 1, [] { return Bytes{255, 255, 0, 0, 130, 255}; }},
        {"Bits8_FullTable",
         [] { return bmp_file(info_header(3, 2, 8), table_40(), picture_8_bottom_up()); }, 3, 2,
         picture_rgb},
        {"Bits8_UsedColours",
         [] {
             return bmp_file(info_header(3, 2, 8, 0, 6), palette({A, B, C, D, E, F}, 6, 4),
                             picture_8_bottom_up());
         },
         3, 2, picture_rgb},
        {"Bits8_UsedColours_NoFileHeader",
         [] {
             return info_header(3, 2, 8, 0, 6) + palette({A, B, C, D, E, F}, 6, 4) +
                    picture_8_bottom_up();
         },
         3, 2, picture_rgb},
        {"Bits8_TopDown",
         [] {
             return bmp_file(info_header(3, -2, 8), table_40(),
                             padded({3, 4, 5}) + padded({0, 1, 2}));
         },
         3, 2, picture_rgb},
        {"Bits4",
         [] {
             return bmp_file(info_header(3, 2, 4), palette({A, B, C, D, E, F}, 16, 4),
                             padded({0x01, 0x2F}) + padded({0x34, 0x5F}));
         },
         3, 2, picture_rgb},
        {"Bits4_TopDown_UsedColours",
         [] {
             return bmp_file(info_header(3, -1, 4, 0, 2), palette({B, E}, 2, 4),
                             padded({0x10, 0x10}));
         },
         3, 1,
         [] {
             return encode("rgb", {E, B, E});
         }},
        {"Bits1_TwoColours",
         [] {
             return bmp_file(info_header(3, 2, 1), palette({A, D}, 2, 4),
                             padded({0x5F}) + padded({0x9F}));
         },
         3, 2,
         [] {
             return encode("rgb", {A, D, A, D, A, A});
         }},
        {"Bits1_TenPixelsOverTwoBytes",
         [] {
             return bmp_file(info_header(10, 1, 1), palette({C, F}, 2, 4), padded({0xB3, 0x80}));
         },
         10, 1,
         [] {
             return encode("rgb", {F, C, F, F, C, C, F, F, F, C});
         }},
        {"Core_Bits24", [] { return bmp_file(core_header(3, 2, 24), {}, picture_24_bottom_up()); },
         3, 2, picture_rgb},
        {"Core_Bits8_ThreeByteEntries",
         [] { return bmp_file(core_header(3, 2, 8), table_12(), picture_8_bottom_up()); }, 3, 2,
         picture_rgb},
        {"Core_Bits1_NoFileHeader",
         [] {
             return core_header(2, 1, 1) + palette({B, C}, 2, 3) + padded({0x40});
         },
         2, 1,
         [] {
             return encode("rgb", {B, C});
         }},
        {"Bits1_WidthAtLimit", [] { return info_one_bit(16384, 1); }, 16384, 1,
         [] { return one_bit_pixels(16384, 1, false); }},
        {"Bits1_HeightAtLimit", [] { return info_one_bit(1, 16384); }, 1, 16384,
         [] { return one_bit_pixels(1, 16384, false); }},
        {"Bits1_TopDownHeightAtLimit", [] { return info_one_bit(1, -16384); }, 1, 16384,
         [] { return one_bit_pixels(1, 16384, true); }},
        {"Core_Bits1_HeightAtLimit", [] { return core_one_bit(1, 16384); }, 1, 16384,
         [] { return one_bit_pixels(1, 16384, false); }},
    };
}
// clang-format on

struct RefusedCase {
    const char* name;
    Bytes (*file)();
    BmpFailure reason;
    const char* message;
};

constexpr const char* UNKNOWN = "Unknown DIB file format.";
constexpr const char* CONVERSION = "Image file conversion error.";

Bytes one_pixel_24(const Bytes& header)
{
    return bmp_file(header, {}, padded(encode("bgr", {A})));
}

Bytes good_file()
{
    return bmp_file(info_header(3, 2, 24), {}, picture_24_bottom_up());
}

// The last row needs no padding (Bits24_LastRowUnpadded), so this one lacks
// exactly the last byte of its last pixel.
Bytes pixels_cut_short()
{
    const Bytes unpadded = bmp_file(info_header(3, 2, 24), {},
                                    padded(encode("bgr", {A, B, C})) + encode("bgr", {D, E, F}));
    return Bytes(unpadded.begin(), unpadded.end() - 1);
}

Bytes header_cut_short()
{
    const Bytes good = good_file();
    return Bytes(good.begin(), good.begin() + 14 + 20);
}

Bytes offset_past_end()
{
    Bytes file = good_file();
    file[10] = static_cast<unsigned char>(file.size() + 1);
    return file;
}

Bytes offset_far_past_end()
{
    Bytes file = good_file();
    file[10] = file[11] = file[12] = file[13] = 0xFF;
    return file;
}

// clang-format off
std::vector<RefusedCase> refused_cases()
{
    const BmpFailure unknown = BmpFailure::unknown_format;
    const BmpFailure conversion = BmpFailure::conversion_error;
    return {
        {"Header108", [] { return one_pixel_24(info_header(1, 1, 24, 0, 0, 108)); }, unknown,
         UNKNOWN},
        {"Header124", [] { return one_pixel_24(info_header(1, 1, 24, 0, 0, 124)); }, unknown,
         UNKNOWN},
        {"Header64", [] { return one_pixel_24(info_header(1, 1, 24, 0, 0, 64)); }, unknown,
         UNKNOWN},
        {"Header108_NoFileHeader",
         [] { return info_header(1, 1, 24, 0, 0, 108) + padded(encode("bgr", {A})); }, unknown,
         UNKNOWN},
        {"HeaderLengthZero",
         [] {
             return u32s({0, 0, 0});
         },
         unknown, UNKNOWN},
        {"OnlySignature",
         [] {
             return Bytes{'B', 'M'};
         },
         unknown, UNKNOWN},
        {"FileHeaderWithoutBitmapHeader", [] { return file_header(14, 14); }, unknown, UNKNOWN},
        {"OneByte", [] { return Bytes{40}; }, unknown, UNKNOWN},
        {"HeaderCutShort", header_cut_short, conversion, CONVERSION},
        {"PixelsCutShort", pixels_cut_short, conversion, CONVERSION},
        {"NoPixelsAtAll", [] { return bmp_file(info_header(3, 2, 24), {}, {}); }, conversion,
         CONVERSION},
        {"OffsetPastEnd", offset_past_end, conversion, CONVERSION},
        {"OffsetFarPastEnd", offset_far_past_end, conversion, CONVERSION},
        {"WidthZero", [] { return one_pixel_24(info_header(0, 1, 24)); }, conversion, CONVERSION},
        {"HeightZero", [] { return one_pixel_24(info_header(1, 0, 24)); }, conversion, CONVERSION},
        {"WidthNegative", [] { return one_pixel_24(info_header(-3, 1, 24)); }, conversion,
         CONVERSION},
        {"WidthAboveLimit", [] { return info_one_bit(16385, 1); }, conversion, CONVERSION},
        {"HeightAboveLimit", [] { return info_one_bit(1, 16385); }, conversion, CONVERSION},
        {"TopDownHeightAboveLimit", [] { return info_one_bit(1, -16385); }, conversion, CONVERSION},
        {"HeightMostNegative", [] { return one_pixel_24(info_header(1, INT32_MIN, 24)); },
         conversion, CONVERSION},
        // 8321 x 8065 is 64 Mi + 1 pixels: 8 MB at one bit.
        {"MorePixelsThanAllowed", [] { return info_one_bit(8321, 8065); }, conversion, CONVERSION},
        {"Core_WidthZero",
         [] { return bmp_file(core_header(0, 1, 24), {}, padded(encode("bgr", {A}))); }, conversion,
         CONVERSION},
        {"Core_HeightAboveLimit", [] { return core_one_bit(1, 16385); }, conversion, CONVERSION},
        {"Depth0", [] { return one_pixel_24(info_header(1, 1, 0)); }, conversion, CONVERSION},
        {"Depth2", [] { return one_pixel_24(info_header(1, 1, 2)); }, conversion, CONVERSION},
        {"Depth48", [] { return one_pixel_24(info_header(1, 1, 48)); }, conversion, CONVERSION},
        {"Core_Depth2",
         [] { return bmp_file(core_header(1, 1, 2), {}, padded(encode("bgr", {A}))); }, conversion,
         CONVERSION},
        {"Rle8",
         [] { return bmp_file(info_header(1, 1, 8, BI_RLE8), palette({A}, 256, 4), padded({0})); },
         conversion, CONVERSION},
        {"Rle4",
         [] { return bmp_file(info_header(1, 1, 4, BI_RLE4), palette({A}, 16, 4), padded({0})); },
         conversion, CONVERSION},
        {"Jpeg", [] { return one_pixel_24(info_header(1, 1, 24, BI_JPEG)); }, conversion,
         CONVERSION},
        {"Bitfields24", [] { return one_pixel_24(info_header(1, 1, 24, BI_BITFIELDS)); },
         conversion, CONVERSION},
        {"Bitfields8",
         [] {
             return bmp_file(info_header(1, 1, 8, BI_BITFIELDS), palette({A}, 256, 4), padded({0}));
         },
         conversion, CONVERSION},
        {"BitfieldMasksCutShort",
         [] {
             return info_header(1, 1, 32, BI_BITFIELDS) + u32s({0xFF0000, 0xFF00});
         },
         conversion, CONVERSION},
        {"IndexBeyondUsedColours",
         [] {
             return bmp_file(info_header(3, 1, 8, 0, 2), palette({A, B}, 2, 4), padded({0, 1, 2}));
         },
         conversion, CONVERSION},
        {"Bits1_IndexBeyondOneColour",
         [] { return bmp_file(info_header(2, 1, 1, 0, 1), palette({A}, 1, 4), padded({0x40})); },
         conversion, CONVERSION},
        {"Bits8_MoreUsedColoursThanIndices",
         [] { return bmp_file(info_header(1, 1, 8, 0, 257), palette({A}, 257, 4), padded({0})); },
         conversion, CONVERSION},
        {"Bits1_MoreUsedColoursThanIndices",
         [] { return bmp_file(info_header(1, 1, 1, 0, 3), palette({A}, 3, 4), padded({0})); },
         conversion, CONVERSION},
        {"Bits8_HugeUsedColours",
         [] {
             return bmp_file(info_header(1, 1, 8, 0, 0xFFFFFFFF), palette({A}, 256, 4),
                             padded({0}));
         },
         conversion, CONVERSION},
        {"Bits24_HugeUsedColours_NoFileHeader",
         [] { return info_header(1, 1, 24, 0, 0xFFFFFFFF) + padded(encode("bgr", {A})); },
         conversion, CONVERSION},
        {"ColourTableCutShort",
         [] { return file_header(0, 14 + 40 + 1024) + info_header(1, 1, 8) + Bytes(100, 0); },
         conversion, CONVERSION},
        // The pixel lies where the 256 four-byte entries still run, and the
        // file ends one byte before they do: room enough for 3-byte entries.
        {"ColourTableOneByteShort",
         [] { return file_header(0, 14 + 40 + 768) + info_header(1, 1, 8) + Bytes(1023, 0); },
         conversion, CONVERSION},
    };
}
// clang-format on

std::string hex(const Bytes& bytes, size_t limit = 48)
{
    std::string out;
    char cell[4];
    for (size_t i = 0; i < bytes.size() && i < limit; ++i) {
        std::snprintf(cell, sizeof cell, "%02x ", bytes[i]);
        out += cell;
    }
    return bytes.size() > limit ? out + "..." : out;
}

Bytes image_pixels(const RgbImage& image)
{
    return Bytes(image.pixels, image.pixels + static_cast<size_t>(image.width) * image.height * 3);
}

// Where two pictures' RGB bytes part, from the pixel they part in; empty
// when they are the same.
std::string first_difference(const Bytes& got, const Bytes& expected)
{
    size_t i = 0;
    while (i < got.size() && i < expected.size() && got[i] == expected[i]) ++i;
    if (i == got.size() && i == expected.size()) return "";
    const size_t from = i - i % 3;
    const auto from_there = [from](const Bytes& b) {
        const Bytes rest(b.begin() + static_cast<std::ptrdiff_t>(std::min(from, b.size())),
                         b.end());
        return hex(rest, 12) + "(of " + std::to_string(b.size()) + " bytes)";
    };
    return "at pixel " + std::to_string(from / 3) + ", got " + from_there(got) + ", expected " +
           from_there(expected);
}

// A file of the test's own in the test temporary folder.
std::string temp_path(const std::string& name)
{
    return ::testing::TempDir() + "kelvaron_bmp_" + std::to_string(getpid()) + "_" + name;
}

std::string write_temp_file(const std::string& name, const Bytes& bytes)
{
    std::string path = temp_path(name);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path;
}

// load_bmp with its standard error captured.
RgbImage* load_capturing(const std::string& path, std::string* error_output)
{
    recorded_boxes.clear();
    ::testing::internal::CaptureStderr();
    RgbImage* image = load_bmp(path.c_str());
    *error_output = ::testing::internal::GetCapturedStderr();
    return image;
}

// The player must see the message in one box captioned "Error", and the same
// text (with one closing newline) on standard error.
void expect_told(const std::string& message, const std::string& error_output)
{
    ASSERT_EQ(recorded_boxes.size(), 1u) << "expected one message box for \"" << message << "\"";
    EXPECT_EQ(recorded_boxes[0].caption, "Error");
    EXPECT_EQ(recorded_boxes[0].text, message);
    const std::string line = message.back() == '\n' ? message : message + "\n";
    EXPECT_EQ(error_output, line);
}

void PrintTo(const AcceptedCase& c, std::ostream* out)
{
    *out << c.name;
}

class AcceptedBmp : public ::testing::TestWithParam<AcceptedCase> {};

TEST_P(AcceptedBmp, DeliversRgbRowsBottomUp)
{
    const AcceptedCase& c = GetParam();
    const Bytes file = c.file();
    BmpFailure reason = BmpFailure::out_of_memory;
    RgbImage* image = parse_bmp(file.data(), file.size(), &reason);
    ASSERT_NE(image, nullptr) << "expected a picture from " << hex(file) << ", got failure "
                              << bmp_failure_message(reason, "x");
    EXPECT_EQ(reason, BmpFailure::none);
    EXPECT_EQ(image->width, c.width);
    EXPECT_EQ(image->height, c.height);
    EXPECT_EQ(first_difference(image_pixels(*image), c.pixels()), "")
        << "expected the RGB bytes given, bottom-left pixel first";
    free_rgb_image(image);
}

TEST_P(AcceptedBmp, LoadsFromFileWithoutMessage)
{
    const AcceptedCase& c = GetParam();
    const std::string path = write_temp_file(c.name, c.file());
    std::string error_output;
    RgbImage* image = load_capturing(path, &error_output);
    unlink(path.c_str());
    ASSERT_NE(image, nullptr) << "expected " << path << " to load";
    EXPECT_EQ(first_difference(image_pixels(*image), c.pixels()), "");
    EXPECT_TRUE(recorded_boxes.empty())
        << "expected no message box, got \"" << recorded_boxes[0].text << "\"";
    EXPECT_EQ(error_output, "");
    free_rgb_image(image);
}

INSTANTIATE_TEST_SUITE_P(Kinds, AcceptedBmp, ::testing::ValuesIn(accepted_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

void PrintTo(const RefusedCase& c, std::ostream* out)
{
    *out << c.name;
}

class RefusedBmp : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedBmp, ParseGivesTheReason)
{
    const RefusedCase& c = GetParam();
    const Bytes file = c.file();
    BmpFailure reason = BmpFailure::none;
    RgbImage* image = parse_bmp(file.data(), file.size(), &reason);
    EXPECT_EQ(image, nullptr) << "expected no picture from " << hex(file);
    EXPECT_EQ(bmp_failure_message(reason, "x"), c.message);
    free_rgb_image(image);
}

TEST_P(RefusedBmp, LoadTellsThePlayer)
{
    const RefusedCase& c = GetParam();
    const std::string path = write_temp_file(c.name, c.file());
    std::string error_output;
    RgbImage* image = load_capturing(path, &error_output);
    EXPECT_EQ(image, nullptr) << "expected no picture from " << path;
    expect_told(c.message, error_output);
    free_rgb_image(image);
    unlink(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(Kinds, RefusedBmp, ::testing::ValuesIn(refused_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ParseBmp, NoBytesAtAll)
{
    BmpFailure reason = BmpFailure::none;
    EXPECT_EQ(parse_bmp(nullptr, 0, &reason), nullptr);
    EXPECT_EQ(reason, BmpFailure::unknown_format);
    const unsigned char byte = 'B';
    EXPECT_EQ(parse_bmp(&byte, 0, &reason), nullptr) << "expected an empty buffer refused";
    EXPECT_EQ(reason, BmpFailure::unknown_format);
}

// The box shows each text exactly as the game has it, only the open
// failure's with a newline; standard error ends every one with exactly one.
TEST(ParseBmp, FailureMessagesAreExact)
{
    const struct {
        BmpFailure failure;
        const char* file_name;
        const char* box;
        const char* standard_error;
    } cases[] = {
        {BmpFailure::open_failed, "1.bmp", "Failed to open DIB file 1.bmp.\n",
         "Failed to open DIB file 1.bmp.\n"},
        {BmpFailure::open_failed, nullptr, "Failed to open DIB file .\n",
         "Failed to open DIB file .\n"},
        {BmpFailure::unknown_format, "1.bmp", "Unknown DIB file format.",
         "Unknown DIB file format.\n"},
        {BmpFailure::conversion_error, "1.bmp", "Image file conversion error.",
         "Image file conversion error.\n"},
        {BmpFailure::out_of_memory, "1.bmp", "Out of memory.", "Out of memory.\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(bmp_failure_message(c.failure, c.file_name), c.box)
            << "the box's text for failure " << static_cast<int>(c.failure);
        EXPECT_EQ(bmp_failure_line(c.failure, c.file_name), c.standard_error)
            << "standard error's line for failure " << static_cast<int>(c.failure);
    }
}

// The largest picture allowed: 16384 by 4096 is exactly 64 Mi pixels.
Bytes largest_picture()
{
    return info_header(16384, 4096, 1) + palette({A, D}, 2, 4) +
           Bytes(size_t{16384} / 8 * 4096, 0x80);
}

TEST(ParseBmp, LargestPictureAllowed)
{
    const Bytes file = largest_picture();
    BmpFailure reason = BmpFailure::none;
    RgbImage* image = parse_bmp(file.data(), file.size(), &reason);
    ASSERT_NE(image, nullptr) << "expected 16384x4096 accepted, got "
                              << bmp_failure_message(reason, "x");
    const Bytes corner(image->pixels, image->pixels + 6);
    EXPECT_EQ(corner, encode("rgb", {D, A})) << "expected the first two pixels D, A";
    const unsigned char* last = image->pixels + (size_t{16384} * 4096 - 1) * 3;
    EXPECT_EQ(Bytes(last, last + 3), encode("rgb", {A})) << "expected the top-right pixel A";
    free_rgb_image(image);
}

// Whether the address space limit below can work: the sanitizers reserve
// far more address space than any limit that still lets the test run.
bool address_limit_usable()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
    return false;
#else
    return true;
#endif
#else
    return true;
#endif
}

// In a child whose address space leaves 96 MiB to spare, the 192 MiB of
// pixels cannot be had; the child reports what load_bmp told the player.
int load_with_little_memory(const std::string& path)
{
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    struct rlimit limit;
    limit.rlim_cur = limit.rlim_max =
        static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (96u << 20);
    if (setrlimit(RLIMIT_AS, &limit) != 0) return 3;
    recorded_boxes.clear();
    RgbImage* image = load_bmp(path.c_str());
    if (image) return 1;
    return recorded_boxes.size() == 1 && recorded_boxes[0].text == "Out of memory." ? 0 : 2;
}

TEST(LoadBmp, OutOfMemory)
{
    if (!address_limit_usable())
        GTEST_SKIP() << "an address space limit does not work under a sanitizer";
    const std::string path = write_temp_file("largest", largest_picture());
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int quiet =
            open("/dev/null", O_WRONLY);  // the child's report line is not the test's output
        dup2(quiet, STDERR_FILENO);
        _exit(load_with_little_memory(path));
    }
    int status = 0;
    waitpid(child, &status, 0);
    unlink(path.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << "expected the child to exit, got status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0)
        << "expected exit 0 (\"Out of memory.\" shown), got " << WEXITSTATUS(status)
        << " (1: a picture came back, 2: another message, 3: no limit)";
}

// Every way a file cannot be had is one message, with the name as given.
struct UnopenableCase {
    const char* name;
    std::string (*make)();  // creates the thing and returns its path
};

std::string missing_file()
{
    return temp_path("does_not_exist.bmp");
}

std::string empty_file()
{
    return write_temp_file("empty.bmp", {});
}

std::string directory()
{
    std::string path = temp_path("folder.bmp");
    mkdir(path.c_str(), 0700);
    return path;
}

std::string fifo()
{
    std::string path = temp_path("fifo.bmp");
    mkfifo(path.c_str(), 0600);
    return path;
}

std::string device()
{
    return "/dev/zero";
}

std::string empty_name()
{
    return "";
}

void PrintTo(const UnopenableCase& c, std::ostream* out)
{
    *out << c.name;
}

class UnopenableBmp : public ::testing::TestWithParam<UnopenableCase> {};

TEST_P(UnopenableBmp, ToldFailedToOpen)
{
    const std::string path = GetParam().make();
    std::string error_output;
    RgbImage* image = load_capturing(path, &error_output);
    EXPECT_EQ(image, nullptr) << "expected no picture from " << path;
    expect_told("Failed to open DIB file " + path + ".\n", error_output);
    free_rgb_image(image);
    if (path.rfind("/dev/", 0) != 0 && !path.empty()) {
        rmdir(path.c_str());
        unlink(path.c_str());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, UnopenableBmp,
    ::testing::Values(UnopenableCase{"Missing", missing_file}, UnopenableCase{"Empty", empty_file},
                      UnopenableCase{"Directory", directory}, UnopenableCase{"Fifo", fifo},
                      UnopenableCase{"Device", device}, UnopenableCase{"EmptyName", empty_name}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LoadBmp, NullNameToldFailedToOpen)
{
    recorded_boxes.clear();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(load_bmp(nullptr), nullptr);
    const std::string error_output = ::testing::internal::GetCapturedStderr();
    expect_told("Failed to open DIB file .\n", error_output);
}

// What the child below found; its exit code.
enum UnreadableVerdict : std::uint8_t {
    told,
    got_picture,
    told_otherwise,
    cannot_reach,
    reads_anything,
    cannot_drop
};

// Runs in a child. Root first becomes nobody (uid and gid 65534, no
// groups), so that the file's mode decides and not privilege; the loader's
// standard error goes to the parent through the pipe.
int load_as_nobody(const std::string& path, int error_pipe)
{
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
        return cannot_drop;
    struct stat info;
    if (stat(path.c_str(), &info) != 0) return cannot_reach;
    const int probe = open(path.c_str(), O_RDONLY);
    if (probe >= 0) {
        close(probe);
        return reads_anything;
    }
    dup2(error_pipe, STDERR_FILENO);
    recorded_boxes.clear();
    if (load_bmp(path.c_str())) return got_picture;
    const std::string message = "Failed to open DIB file " + path + ".\n";
    return recorded_boxes.size() == 1 && recorded_boxes[0].caption == "Error" &&
                   recorded_boxes[0].text == message
               ? told
               : told_otherwise;
}

std::string read_to_end(int fd)
{
    std::string out;
    char chunk[256];
    for (;;) {
        const ssize_t got = read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return out;
        out.append(chunk, static_cast<size_t>(got));
    }
}

TEST(LoadBmp, UnreadableFile)
{
    const std::string folder = temp_path("unreadable");
    mkdir(folder.c_str(), 0700);
    chmod(folder.c_str(), 0711);  // nobody may pass through, not list
    const std::string path = write_temp_file(
        "unreadable/1.bmp", bmp_file(info_header(1, 1, 24), {}, padded(encode("bgr", {A}))));
    chmod(path.c_str(), 0);
    int error_pipe[2];
    ASSERT_EQ(pipe(error_pipe), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(error_pipe[0]);
        _exit(load_as_nobody(path, error_pipe[1]));
    }
    close(error_pipe[1]);
    const std::string error_output = read_to_end(error_pipe[0]);
    close(error_pipe[0]);
    int status = 0;
    waitpid(child, &status, 0);
    unlink(path.c_str());
    rmdir(folder.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << "expected the child to exit, got status " << status;
    const int verdict = WEXITSTATUS(status);
    if (verdict == cannot_drop) GTEST_SKIP() << "root could not become uid and gid 65534";
    if (verdict == reads_anything) GTEST_SKIP() << "this user reads files whatever their mode";
    EXPECT_EQ(verdict, told) << "expected exit 0 (one box with the message), got " << verdict
                             << " (1: a picture came back, 2: another box, 3: " << folder
                             << " out of reach)";
    EXPECT_EQ(error_output, "Failed to open DIB file " + path + ".\n");
}

}  // namespace
