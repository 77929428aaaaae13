// SPDX-License-Identifier: MIT
// The X server's key vector, as XQueryKeymap and KeymapNotify give it and
// the keyboard extension's per-key repeat list keeps it: one bit for each
// of the 256 key codes, the lowest code in the lowest bit of the first byte.
// Written here alone for everything in src/desktop that reads one.
#pragma once

constexpr int KEYMAP_BYTES = 32;
