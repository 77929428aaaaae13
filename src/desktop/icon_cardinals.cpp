// SPDX-License-Identifier: MIT
// Build-time tool: turns the icon's PNG sizes into the C++ source of one
// array in the layout that the window's _NET_WM_ICON property takes: for
// each picture its width, its height, then one ARGB value per pixel, rows
// from the top. The PNGs come from rsvg-convert, which writes nothing else.
// Needs: libpng.
//
//     icon_cardinals OUTPUT.cpp ICON.png...
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Far beyond any icon a window names; keeps a broken PNG from asking for
// gigabytes.
constexpr png_uint_32 LARGEST_SIDE = 1024;

// Appends one picture's cardinals; false, with the reason on standard
// error, when the file is no PNG this tool can read.
bool append_picture(const char* path, std::vector<unsigned long>* cardinals)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path)) {
        std::fprintf(stderr, "icon_cardinals: %s: %s\n", path, image.message);
        return false;
    }
    if (image.width == 0 || image.height == 0 || image.width > LARGEST_SIDE ||
        image.height > LARGEST_SIDE) {
        std::fprintf(stderr, "icon_cardinals: %s: %ux%u is no icon size\n", path, image.width,
                     image.height);
        png_image_free(&image);
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        std::fprintf(stderr, "icon_cardinals: %s: %s\n", path, image.message);
        return false;
    }
    cardinals->push_back(image.width);
    cardinals->push_back(image.height);
    for (std::size_t i = 0; i + 3 < pixels.size(); i += 4) {
        const unsigned long red = pixels[i], green = pixels[i + 1], blue = pixels[i + 2],
                            alpha = pixels[i + 3];
        cardinals->push_back(alpha << 24 | red << 16 | green << 8 | blue);
    }
    return true;
}

bool write_source(const char* path, const std::vector<unsigned long>& cardinals)
{
    FILE* out = std::fopen(path, "w");
    if (!out) {
        std::perror(path);
        return false;
    }
    std::fprintf(
        out,
        "// Made by icon_cardinals (src/desktop) from the icon's PNG sizes; not to be edited.\n"
        "#include \"desktop/window_icon.h\"\n\n"
        "const unsigned long window_icon[] = {\n");
    for (std::size_t i = 0; i < cardinals.size(); ++i)
        std::fprintf(out, "%s0x%08lx,", i % 8 == 0 ? "\n    " : " ", cardinals[i]);
    std::fprintf(out, "\n};\nconst std::size_t window_icon_length = %zu;\n", cardinals.size());
    const bool written = !std::ferror(out);
    return std::fclose(out) == 0 && written;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: icon_cardinals OUTPUT.cpp ICON.png...\n");
        return 2;
    }
    std::vector<unsigned long> cardinals;
    for (int i = 2; i < argc; ++i)
        if (!append_picture(argv[i], &cardinals)) return 1;
    return write_source(argv[1], cardinals) ? 0 : 1;
}
