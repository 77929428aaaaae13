#include "render/texture_scale.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include "render/rgb_image.h"

void build_texture_levels(const RgbImage& image)
{
    gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGB, image.width, image.height, GL_RGB, GL_UNSIGNED_BYTE,
                      image.pixels);
}
