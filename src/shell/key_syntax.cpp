// SPDX-License-Identifier: MIT
// The syntax of keys as terminals send them: ECMA-48 control sequences and
// UTF-8. Pure: bytes in, a length out.
#include "shell/key_syntax.h"

#include <cstring>

namespace {

constexpr unsigned char ESC = 0x1b;

bool is_final_byte(unsigned char byte)
{
    return byte >= 0x40 && byte <= 0x7e;
}

bool is_parameter_or_intermediate(unsigned char byte)
{
    return byte >= 0x20 && byte <= 0x3f;
}

// The continuation bytes a UTF-8 lead byte announces; 0 for a byte that
// leads nothing (ASCII, a stray continuation, a lead no encoding uses).
size_t continuations_after(unsigned char lead)
{
    if (lead >= 0xc2 && lead <= 0xdf) return 1;
    if (lead >= 0xe0 && lead <= 0xef) return 2;
    if (lead >= 0xf0 && lead <= 0xf4) return 3;
    return 0;
}

size_t character_length(const unsigned char* bytes, size_t count)
{
    const size_t wanted = continuations_after(bytes[0]);
    for (size_t at = 1; at <= wanted; ++at) {
        if (at >= count) return 0;
        if ((bytes[at] & 0xc0) != 0x80) return at;  // cut short: what came is the key
    }
    return wanted + 1;
}

// A sequence whose parameters start at `from`.
size_t sequence_length(const unsigned char* bytes, size_t count, size_t from)
{
    for (size_t at = from; at < count; ++at) {
        if (is_final_byte(bytes[at])) return at + 1;
        if (!is_parameter_or_intermediate(bytes[at])) return at;
    }
    return 0;
}

}  // namespace

size_t key_length(const unsigned char* bytes, size_t count)
{
    if (count == 0) return 0;
    if (bytes[0] != ESC) return bytes[0] < 0x80 ? 1 : character_length(bytes, count);
    if (count == 1) return 0;
    if (bytes[1] == '[') {
        if (count >= 3 && bytes[2] == '[') return count >= 4 ? 4 : 0;  // the console's F1 to F5
        return sequence_length(bytes, count, 2);
    }
    if (bytes[1] == 'O') return sequence_length(bytes, count, 2);
    const size_t with_alt = key_length(bytes + 1, count - 1);
    return with_alt ? with_alt + 1 : 0;
}

bool is_paste_start(const unsigned char* key, size_t length)
{
    return length == sizeof PASTE_START && std::memcmp(key, PASTE_START, length) == 0;
}

// The mark's only ESC is its first byte, so a byte that breaks a match can
// only start a new one by being that ESC.
size_t paste_end_matched(size_t matched, unsigned char byte)
{
    if (matched < sizeof PASTE_END && byte == PASTE_END[matched]) return matched + 1;
    return byte == PASTE_END[0] ? 1 : 0;
}
