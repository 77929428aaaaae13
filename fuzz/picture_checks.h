// SPDX-License-Identifier: MIT
// What every result of the loader must satisfy, shared by the fuzz targets.
// A broken rule is printed with what was expected and what came, and then
// aborts, so libFuzzer keeps the input that broke it.
#pragma once

#include <cstddef>
#include <string>

#include "render/bmp.h"

struct RgbImage;

// Prints "expected <expected>, got <got>" under the rule's name and aborts.
[[noreturn]] void fail_rule(const char* rule, const std::string& expected, const std::string& got);

// Fails unless the rule holds. Inline, so that the static analyzer knows the
// code after it runs only where the rule held.
inline void require(bool holds, const char* rule, const std::string& expected,
                    const std::string& got)
{
    if (!holds) fail_rule(rule, expected, got);
}

// A picture comes back exactly when the reason is none; its sides lie within
// the loader's caps and its pixels are all there: every byte is read.
void check_parse_result(const RgbImage* image, BmpFailure reason);

// Aborts unless both results are the same picture, or both no picture.
void require_same_picture(const RgbImage* expected, const RgbImage* got, const char* rule);

std::string failure_name(BmpFailure reason);

// A heap copy of exactly `size` bytes, so a read past them is a finding
// even where the caller's own buffer goes on. The caller frees it.
unsigned char* exact_copy(const unsigned char* data, size_t size);
