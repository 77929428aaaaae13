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

// The marks a terminal puts around a paste once a program turns bracketed
// paste on: ESC [ 2 0 0 ~ before it and ESC [ 2 0 1 ~ after.
constexpr unsigned char PASTE_START[] = {0x1b, '[', '2', '0', '0', '~'};
constexpr unsigned char PASTE_END[] = {0x1b, '[', '2', '0', '1', '~'};

// Whether the key of `length` bytes is a paste's start mark.
bool is_paste_start(const unsigned char* key, size_t length);

// Follows a paste's bytes one at a time towards its end mark, which reads
// may split anywhere: how many of the mark's bytes have now come, given
// `matched` before `byte`. The mark is whole at sizeof PASTE_END.
size_t paste_end_matched(size_t matched, unsigned char byte);
