// Building a texture's levels from a loaded picture.
#pragma once

struct RgbImage;

// Uploads the picture to the bound GL_TEXTURE_2D with all mipmap levels.
void build_texture_levels(const RgbImage& image);
