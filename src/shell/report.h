// SPDX-License-Identifier: MIT
// The boxed end-of-game report, written line by line to any stream, so a
// test can print it into a buffer and compare it with the expected text.
#pragma once

#include <cstdint>
#include <cstdio>

void print_report(std::FILE* out, bool won, int32_t shortest, int32_t moves);
