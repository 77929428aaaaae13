// SPDX-License-Identifier: MIT
// Where one key's bytes end, read by the terminal's own syntax: the console
// wait knows from this alone whether a key is whole or more of it is coming.
#pragma once

#include <cstddef>

// The longest key the wait takes as one; a longer sequence is cut there.
constexpr size_t KEY_BYTES_MAX = 32;

// How many of the `count` bytes the first key takes, or 0 while it needs
// more of them to be whole:
//  - a byte below 0x80 other than ESC is a key by itself;
//  - a UTF-8 lead byte says how many continuation bytes follow, and the key
//    ends early at a byte that cannot continue it; any other byte above
//    0x7f stands alone;
//  - ESC [ and ESC O start a sequence that ends at its final byte (0x40 to
//    0x7e), after parameter and intermediate bytes (0x20 to 0x3f), or early
//    at a byte that has no place in it; the console's ESC [ [ takes one more;
//  - ESC before any other key is that key with Alt, so it needs that key
//    whole too; ESC alone is never whole here, since only time tells it
//    from the start of a sequence.
size_t key_length(const unsigned char* bytes, size_t count);
