// SPDX-License-Identifier: MIT
// Building a texture's levels from a loaded picture.
#pragma once

struct RgbImage;

// Uploads the picture to the bound GL_TEXTURE_2D with all mipmap levels; a
// picture whose sides are not powers of two is scaled first, the record
// itself stays as loaded.
void build_texture_levels(const RgbImage& image);
