// SPDX-License-Identifier: MIT
// The texture upload. Mesa's GLU garbles the top row of level 0 when it
// scales a picture whose width is not a power of two while its height is
// (3x2, 9x2, 300x256 all come out with that row black or random), so the
// picture is scaled to power-of-two sides by our own box filter and GLU only
// builds the smaller levels, which it does correctly. Needs: GL, GLU.
#include "render/texture_upload.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cstddef>
#include <new>

#include "render/rgb_image.h"
#include "render/texture_scale.h"

void build_texture_levels(const RgbImage& image)
{
    const int width = texture_side(image.width);
    const int height = texture_side(image.height);
    unsigned char* scaled = nullptr;
    if (width != image.width || height != image.height)
        scaled = new (std::nothrow) unsigned char[static_cast<size_t>(width) * height * 3];
    if (scaled) {
        scale_rgb_pixels(image.pixels, image.width, image.height, scaled, width, height);
        gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGB, width, height, GL_RGB, GL_UNSIGNED_BYTE, scaled);
    } else {
        // Already power-of-two sides, or no memory for the copy: GLU scales.
        gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGB, image.width, image.height, GL_RGB,
                          GL_UNSIGNED_BYTE, image.pixels);
    }
    delete[] scaled;
}
