// SPDX-License-Identifier: MIT
// What the loader reserves for a file that declares far more picture than it
// holds. Every array this program allocates goes through the replacements
// below, which note the largest request, so the test sees a reservation even
// when it succeeds and the file is then refused with the usual message.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "recording_message_box.h"
#include "render/bmp.h"

namespace {

size_t largest_array_request = 0;

void* allocate_array(size_t size) noexcept
{
    largest_array_request = std::max(largest_array_request, size);
    return std::malloc(size ? size : 1);
}

}  // namespace

void* operator new[](size_t size)
{
    void* block = allocate_array(size);
    if (!block) throw std::bad_alloc();
    return block;
}

void* operator new[](size_t size, const std::nothrow_t& /*tag*/) noexcept
{
    return allocate_array(size);
}

void operator delete[](void* block) noexcept
{
    std::free(block);
}

void operator delete[](void* block, size_t /*size*/) noexcept
{
    std::free(block);
}

namespace {

void put_u32(std::vector<unsigned char>& out, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

// The largest picture the loader accepts, 16384x4096 at 24 bits (192 MiB
// of pixels), declared in a file that stops after a few bytes of them.
std::vector<unsigned char> huge_declared_tiny_file(bool file_header)
{
    const size_t header_at = file_header ? 14 : 0;
    std::vector<unsigned char> file(header_at + 40 + 12, 0x5A);
    if (file_header) {
        file[0] = 'B';
        file[1] = 'M';
        put_u32(file, 2, static_cast<uint32_t>(file.size()));
        put_u32(file, 6, 0);
        put_u32(file, 10, static_cast<uint32_t>(header_at + 40));
    }
    put_u32(file, header_at, 40);
    put_u32(file, header_at + 4, 16384);
    put_u32(file, header_at + 8, 4096);
    put_u32(file, header_at + 12, 1 | (24u << 16));  // one plane, 24 bits
    for (size_t at = header_at + 16; at < header_at + 40; at += 4) put_u32(file, at, 0);
    return file;
}

TEST(LoadBmp, ATinyFileDeclaringAHugePictureReservesNoMoreThanTheFileHolds)
{
    for (const bool file_header : {true, false}) {
        const std::vector<unsigned char> bytes = huge_declared_tiny_file(file_header);
        const std::string path = ::testing::TempDir() + "bmp_reserve_" + std::to_string(getpid()) +
                                 (file_header ? "_bm" : "_bare");
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        recorded_boxes.clear();
        ::testing::internal::CaptureStderr();
        largest_array_request = 0;
        RgbImage* image = load_bmp(path.c_str());
        const size_t reserved = largest_array_request;
        ::testing::internal::GetCapturedStderr();
        std::remove(path.c_str());

        const char* form = file_header ? "with its file header" : "without a file header";
        EXPECT_EQ(image, nullptr) << form;
        ASSERT_EQ(recorded_boxes.size(), 1u) << form;
        EXPECT_EQ(recorded_boxes[0].text, "Image file conversion error.") << form;
        EXPECT_LE(reserved, bytes.size()) << form << ": expected at most the file's "
                                          << bytes.size() << " bytes reserved, got " << reserved;
        free_rgb_image(image);
    }
}

}  // namespace
