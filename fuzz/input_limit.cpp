// SPDX-License-Identifier: MIT
// Prints the longest input worth fuzzing, for fuzz/run's -max_len: the file
// layer's first read plus room past it for pixels, as many bytes again as
// the widest picture has pixels, which covers one whole row of it at one
// byte a pixel and the tallest picture's last rows. Read from the loader's
// own limits, so the fuzzer follows them when they change.
#include <cstdio>

#include "render/bmp.h"

int main()
{
    std::printf("%zu\n", BMP_FIRST_READ + static_cast<size_t>(BMP_MAX_SIDE));
    return 0;
}
