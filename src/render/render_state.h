// SPDX-License-Identifier: MIT
// The fixed OpenGL state, the one light, and the two textures.
#pragma once

#include <cstdint>

struct RgbImage;

void init_render_state();

// Loads the picture into `image` and uploads it to a new texture named in
// `texture`. When the picture cannot be loaded (the player has been told why),
// the texture is a single white texel, so that surface shows untextured.
void load_texture(const char* file_name, RgbImage*& image, uint32_t& texture);
