// SPDX-License-Identifier: MIT
// The BMP loader: the header walk, the conversion of every accepted depth to
// tightly packed RGB rows from the bottom up, the file reading, and the
// message that tells the player what failed. Every byte of the file is
// untrusted: each read is bounds-checked first, sizes are computed in 64 bits
// against fixed caps, and each routine frees what it took through one exit.
#include "render/bmp.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

#include "desktop/message_box.h"
#include "render/rgb_image.h"

namespace {

constexpr uint64_t FILE_HEADER_SIZE = 14;
constexpr uint32_t CORE_HEADER_SIZE = 12;  // 16-bit width and height, 3-byte colour entries
constexpr uint32_t INFO_HEADER_SIZE = 40;  // 32-bit width and height, 4-byte colour entries
constexpr uint32_t BI_RGB = 0;
constexpr uint32_t BI_BITFIELDS = 3;
constexpr uint64_t BITFIELD_MASKS_SIZE = 12;

// No convertible picture needs more bytes than this (64 Mi pixels of 4 bytes
// plus headers), so a larger file is read only this far and then fails as
// truncated if its pixels lie beyond.
constexpr uint64_t MAX_FILE_BYTES = 512ULL * 1024 * 1024;

// Where one colour channel sits in a 16- or 32-bit pixel.
struct ChannelMask {
    uint32_t mask;
    int shift;     // lowest set bit of mask
    uint32_t max;  // mask >> shift: the channel's full value
};

// What the headers say about the pixel data, every offset checked in range.
struct BmpLayout {
    int64_t width;
    int64_t height;  // rows, positive even for a top-down file
    bool top_down;   // first row in the file is the top of the picture
    uint32_t bits_per_pixel;
    ChannelMask channels[3];  // red, green, blue of a 16- or 32-bit pixel
    const unsigned char* palette;
    uint64_t palette_entries;
    uint64_t palette_entry_size;  // 3 after a 12-byte header, 4 after a 40-byte one
    uint64_t pixel_offset;        // from the start of the bytes handed in
    uint64_t row_stride;          // file rows are padded to 4 bytes
};

// The bytes handed in and where the bitmap header starts within them.
struct BmpBytes {
    const unsigned char* data;
    uint64_t size;
    uint64_t header_at;
};

uint16_t read_u16(const unsigned char* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

uint32_t read_u32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

bool fits(const BmpBytes& in, uint64_t offset, uint64_t length)
{
    return offset <= in.size && length <= in.size - offset;
}

ChannelMask channel_mask(uint32_t mask)
{
    ChannelMask channel{mask, 0, 0};
    if (mask == 0) return channel;
    while (((mask >> channel.shift) & 1) == 0) ++channel.shift;
    channel.max = mask >> channel.shift;
    return channel;
}

// Scales a channel's value to 0..255, rounding; a missing channel is 0.
unsigned char channel_value(const ChannelMask& channel, uint32_t pixel)
{
    if (channel.max == 0) return 0;
    const uint64_t value = (pixel & channel.mask) >> channel.shift;
    return static_cast<unsigned char>((value * 255 + channel.max / 2) / channel.max);
}

void set_channel_masks(BmpLayout* layout, uint32_t red, uint32_t green, uint32_t blue)
{
    layout->channels[0] = channel_mask(red);
    layout->channels[1] = channel_mask(green);
    layout->channels[2] = channel_mask(blue);
}

bool supported_depth(uint32_t bits_per_pixel)
{
    switch (bits_per_pixel) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32: return true;
    default: return false;
    }
}

// The size of the picture: both sides 1..BMP_MAX_SIDE, their product capped.
BmpFailure check_picture_size(const BmpLayout& layout)
{
    if (layout.width < 1 || layout.width > BMP_MAX_SIDE || layout.height < 1 ||
        layout.height > BMP_MAX_SIDE || layout.width * layout.height > BMP_MAX_PIXELS)
        return BmpFailure::conversion_error;
    return BmpFailure::none;
}

// The old 12-byte header: unsigned 16-bit sides, always bottom-up, no compression.
void read_core_header(const unsigned char* header, BmpLayout* layout)
{
    layout->width = read_u16(header + 4);
    layout->height = read_u16(header + 6);
    layout->top_down = false;
    layout->bits_per_pixel = read_u16(header + 10);
    layout->palette_entry_size = 3;
}

// The 40-byte header; a negative height marks a top-down picture.
void read_info_header(const unsigned char* header, BmpLayout* layout)
{
    const int64_t height = static_cast<int32_t>(read_u32(header + 8));
    layout->width = static_cast<int32_t>(read_u32(header + 4));
    layout->height = height < 0 ? -height : height;
    layout->top_down = height < 0;
    layout->bits_per_pixel = read_u16(header + 14);
    layout->palette_entry_size = 4;
}

// Masks for 16 and 32 bits: from the file after BI_BITFIELDS, otherwise the
// fixed 5-5-5 and 8-8-8 layouts. Returns where the colour table begins.
BmpFailure read_channel_masks(const BmpBytes& in, uint32_t header_size, uint32_t compression,
                              BmpLayout* layout, uint64_t* table_at)
{
    const uint64_t masks_at = in.header_at + header_size;
    *table_at = masks_at;
    if (compression == BI_RGB) {
        if (layout->bits_per_pixel == 16)
            set_channel_masks(layout, 0x7C00, 0x03E0, 0x001F);
        else
            set_channel_masks(layout, 0xFF0000, 0x00FF00, 0x0000FF);
        return BmpFailure::none;
    }
    if (compression != BI_BITFIELDS || header_size != INFO_HEADER_SIZE ||
        (layout->bits_per_pixel != 16 && layout->bits_per_pixel != 32))
        return BmpFailure::conversion_error;
    if (!fits(in, masks_at, BITFIELD_MASKS_SIZE)) return BmpFailure::conversion_error;
    const unsigned char* masks = in.data + masks_at;
    set_channel_masks(layout, read_u32(masks), read_u32(masks + 4), read_u32(masks + 8));
    *table_at = masks_at + BITFIELD_MASKS_SIZE;
    return BmpFailure::none;
}

// The colour table of an indexed picture, and the entries a 40-byte header
// counts for any depth (the pixels of a headerless file follow them).
BmpFailure read_palette(const BmpBytes& in, uint64_t table_at, uint32_t used_colours,
                        BmpLayout* layout, uint64_t* table_end)
{
    const bool indexed = layout->bits_per_pixel <= 8;
    const uint64_t full_table = indexed ? 1ULL << layout->bits_per_pixel : 0;
    const uint64_t entries = used_colours != 0 ? used_colours : full_table;
    if (indexed && entries > full_table) return BmpFailure::conversion_error;
    *table_end = table_at + entries * layout->palette_entry_size;
    if (!indexed) return BmpFailure::none;
    if (!fits(in, table_at, entries * layout->palette_entry_size))
        return BmpFailure::conversion_error;
    layout->palette = in.data + table_at;
    layout->palette_entries = entries;
    return BmpFailure::none;
}

// Bytes of pixel data the picture needs: every row, the last one without
// its padding.
uint64_t pixel_bytes(const BmpLayout& layout)
{
    const uint64_t row_bits = static_cast<uint64_t>(layout.width) * layout.bits_per_pixel;
    return layout.row_stride * (static_cast<uint64_t>(layout.height) - 1) + (row_bits + 7) / 8;
}

BmpFailure locate_pixels(const BmpBytes& in, bool has_file_header, uint64_t table_end,
                         BmpLayout* layout)
{
    const uint64_t row_bits = static_cast<uint64_t>(layout->width) * layout->bits_per_pixel;
    layout->pixel_offset = has_file_header ? read_u32(in.data + 10) : table_end;
    layout->row_stride = (row_bits + 31) / 32 * 4;
    if (!fits(in, layout->pixel_offset, pixel_bytes(*layout))) return BmpFailure::conversion_error;
    return BmpFailure::none;
}

BmpFailure read_layout(const unsigned char* data, size_t size, BmpLayout* layout)
{
    const bool has_file_header = size >= 2 && data[0] == 'B' && data[1] == 'M';
    const BmpBytes in{data, size, has_file_header ? FILE_HEADER_SIZE : 0};
    if (!fits(in, in.header_at, 4)) return BmpFailure::unknown_format;
    const uint32_t header_size = read_u32(data + in.header_at);
    if (header_size != CORE_HEADER_SIZE && header_size != INFO_HEADER_SIZE)
        return BmpFailure::unknown_format;
    if (!fits(in, in.header_at, header_size)) return BmpFailure::conversion_error;

    const unsigned char* header = data + in.header_at;
    const bool core = header_size == CORE_HEADER_SIZE;
    if (core)
        read_core_header(header, layout);
    else
        read_info_header(header, layout);
    const uint32_t compression = core ? BI_RGB : read_u32(header + 16);
    const uint32_t used_colours = core ? 0 : read_u32(header + 32);
    if (check_picture_size(*layout) != BmpFailure::none || !supported_depth(layout->bits_per_pixel))
        return BmpFailure::conversion_error;

    uint64_t table_at = 0;
    uint64_t table_end = 0;
    BmpFailure reason = read_channel_masks(in, header_size, compression, layout, &table_at);
    if (reason == BmpFailure::none)
        reason = read_palette(in, table_at, used_colours, layout, &table_end);
    if (reason == BmpFailure::none) reason = locate_pixels(in, has_file_header, table_end, layout);
    return reason;
}

void put_bgr(unsigned char* out, const unsigned char* bgr)
{
    out[0] = bgr[2];
    out[1] = bgr[1];
    out[2] = bgr[0];
}

BmpFailure convert_indexed_row(const BmpLayout& layout, const unsigned char* row,
                               unsigned char* out)
{
    const uint32_t bits = layout.bits_per_pixel;
    const unsigned index_mask = (1u << bits) - 1;
    for (int64_t x = 0; x < layout.width; ++x) {
        const uint64_t bit = static_cast<uint64_t>(x) * bits;
        // The leftmost pixel of a byte sits in its high bits.
        const unsigned shift = 8 - bits - static_cast<unsigned>(bit % 8);
        const unsigned index = (row[bit / 8] >> shift) & index_mask;
        if (index >= layout.palette_entries) return BmpFailure::conversion_error;
        put_bgr(out + x * 3, layout.palette + index * layout.palette_entry_size);
    }
    return BmpFailure::none;
}

void convert_masked_row(const BmpLayout& layout, const unsigned char* row, unsigned char* out)
{
    const int64_t bytes_per_pixel = layout.bits_per_pixel / 8;
    for (int64_t x = 0; x < layout.width; ++x) {
        const unsigned char* p = row + x * bytes_per_pixel;
        const uint32_t pixel = bytes_per_pixel == 2 ? read_u16(p) : read_u32(p);
        for (int c = 0; c < 3; ++c) out[x * 3 + c] = channel_value(layout.channels[c], pixel);
    }
}

void convert_bgr_row(const BmpLayout& layout, const unsigned char* row, unsigned char* out)
{
    for (int64_t x = 0; x < layout.width; ++x) put_bgr(out + x * 3, row + x * 3);
}

BmpFailure convert_pixels(const unsigned char* data, const BmpLayout& layout, RgbImage* image)
{
    const uint64_t out_stride = static_cast<uint64_t>(layout.width) * 3;
    for (int64_t r = 0; r < layout.height; ++r) {
        const unsigned char* row = data + layout.pixel_offset + r * layout.row_stride;
        const int64_t out_row = layout.top_down ? layout.height - 1 - r : r;
        unsigned char* out = image->pixels + out_row * out_stride;
        if (layout.bits_per_pixel <= 8) {
            if (convert_indexed_row(layout, row, out) != BmpFailure::none)
                return BmpFailure::conversion_error;
        } else if (layout.bits_per_pixel == 24) {
            convert_bgr_row(layout, row, out);
        } else {
            convert_masked_row(layout, row, out);
        }
    }
    return BmpFailure::none;
}

BmpFailure allocate_image(const BmpLayout& layout, RgbImage** image)
{
    const size_t bytes = static_cast<size_t>(layout.width * layout.height * 3);
    RgbImage* fresh = new (std::nothrow) RgbImage{};
    if (!fresh) return BmpFailure::out_of_memory;
    fresh->width = static_cast<int32_t>(layout.width);
    fresh->height = static_cast<int32_t>(layout.height);
    fresh->pixels = new (std::nothrow) unsigned char[bytes];
    *image = fresh;  // handed over even without pixels, so the caller's one exit frees it
    return fresh->pixels ? BmpFailure::none : BmpFailure::out_of_memory;
}

// The bytes of a regular file that the picture needs: its headers first,
// then only as far as they say the pixels reach, so a huge file (a sparse
// one of gigabytes, say) costs no more than its picture.
struct FileBytes {
    unsigned char* data;
    size_t size;
};

BmpFailure read_up_to(int fd, size_t wanted, FileBytes* file)
{
    if (wanted <= file->size) return BmpFailure::none;
    unsigned char* grown = new (std::nothrow) unsigned char[wanted];
    if (!grown) return BmpFailure::out_of_memory;
    if (file->size) std::memcpy(grown, file->data, file->size);
    delete[] file->data;
    file->data = grown;
    while (file->size < wanted) {
        const ssize_t got = read(fd, file->data + file->size, wanted - file->size);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return BmpFailure::open_failed;
        if (got == 0) break;  // the file shrank since fstat: parse what is there
        file->size += static_cast<size_t>(got);
    }
    return file->size > 0 ? BmpFailure::none : BmpFailure::open_failed;
}

// A FIFO, a device or a directory is refused from fstat alone, before any
// read could block on it.
BmpFailure read_regular_file(int fd, FileBytes* file)
{
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0)
        return BmpFailure::open_failed;
    const uint64_t limit = std::min(static_cast<uint64_t>(info.st_size), MAX_FILE_BYTES);
    const uint64_t headers = std::min<uint64_t>(limit, BMP_FIRST_READ);
    BmpFailure reason = read_up_to(fd, static_cast<size_t>(headers), file);
    if (reason != BmpFailure::none) return reason;
    const uint64_t wanted = std::min(bmp_bytes_wanted(file->data, file->size), limit);
    return read_up_to(fd, static_cast<size_t>(wanted), file);
}

BmpFailure read_whole_file(const char* file_name, FileBytes* file)
{
    const int fd = open(file_name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return BmpFailure::open_failed;
    const BmpFailure reason = read_regular_file(fd, file);
    close(fd);
    return reason;
}

// Standard error first: the box waits for the player, and without a display
// it shows nothing at all.
void report_failure(BmpFailure reason, const char* file_name)
{
    std::fputs(bmp_failure_line(reason, file_name).c_str(), stderr);
    std::fflush(stderr);
    show_message_box("Error", bmp_failure_message(reason, file_name).c_str());
}

}  // namespace

RgbImage* parse_bmp(const unsigned char* bytes, size_t size, BmpFailure* failure)
{
    BmpLayout layout{};
    RgbImage* image = nullptr;
    BmpFailure reason = bytes ? read_layout(bytes, size, &layout) : BmpFailure::unknown_format;
    if (reason == BmpFailure::none) reason = allocate_image(layout, &image);
    if (reason == BmpFailure::none) reason = convert_pixels(bytes, layout, image);
    if (reason != BmpFailure::none) {
        free_rgb_image(image);
        image = nullptr;
    }
    if (failure) *failure = reason;
    return image;
}

uint64_t bmp_bytes_wanted(const unsigned char* bytes, size_t size)
{
    BmpLayout layout{};
    if (!bytes || read_layout(bytes, size, &layout) == BmpFailure::none) return size;
    // The headers were read when the pixels' place is known; otherwise no
    // further byte could change the answer.
    if (layout.row_stride == 0) return size;
    return layout.pixel_offset + pixel_bytes(layout);
}

std::string bmp_failure_message(BmpFailure failure, const char* file_name)
{
    switch (failure) {
    case BmpFailure::none: return "";
    case BmpFailure::open_failed:
        return std::string("Failed to open DIB file ") + (file_name ? file_name : "") + ".\n";
    case BmpFailure::unknown_format: return "Unknown DIB file format.";
    case BmpFailure::conversion_error: return "Image file conversion error.";
    case BmpFailure::out_of_memory: return "Out of memory.";
    }
    return "";
}

std::string bmp_failure_line(BmpFailure failure, const char* file_name)
{
    std::string line = bmp_failure_message(failure, file_name);
    if (line.empty() || line.back() != '\n') line += '\n';
    return line;
}

RgbImage* load_bmp(const char* file_name)
{
    FileBytes file{nullptr, 0};
    RgbImage* image = nullptr;
    BmpFailure reason = file_name ? read_whole_file(file_name, &file) : BmpFailure::open_failed;
    if (reason == BmpFailure::none) image = parse_bmp(file.data, file.size, &reason);
    delete[] file.data;
    if (!image) report_failure(reason, file_name);
    return image;
}

void free_rgb_image(RgbImage* image)
{
    if (!image) return;
    delete[] image->pixels;
    delete image;
}
