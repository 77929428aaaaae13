// SPDX-License-Identifier: MIT
// The game's icon for its window, made at build time from packaging/kelvaron.svg
// at 16, 32, 48 and 64 pixels: each size as its width, its height and then
// ARGB pixels row by row, as _NET_WM_ICON holds them.
#pragma once

#include <cstddef>

extern const unsigned long window_icon[];
extern const std::size_t window_icon_length;
