// SPDX-License-Identifier: MIT
// The one message-box double: it records what it was asked to show and draws
// nothing. The loader's tests and the fuzz targets link it in place of the
// X11 box, so a refused file opens no window and the text can be checked.
#pragma once

#include <string>
#include <vector>

struct RecordedBox {
    std::string caption;
    std::string text;
};

extern std::vector<RecordedBox> recorded_boxes;  // every box since the last clear, oldest first
