// SPDX-License-Identifier: MIT
// The scale to power-of-two sides that comes before a texture's upload.
#pragma once

// The power of two that GLU would scale a side to: the nearest one, ties
// going up (1 -> 1, 3 -> 4, 5 -> 4, 6 -> 8, 300 -> 256).
int texture_side(int side);

// Scales tightly packed RGB rows with an area-weighted box filter: each
// destination pixel is the average of the source area it covers, weighted by
// how much of each source pixel lies inside, rounded to the nearest value.
// Both pictures must be at least 1 by 1.
void scale_rgb_pixels(const unsigned char* from, int from_width, int from_height, unsigned char* to,
                      int to_width, int to_height);
