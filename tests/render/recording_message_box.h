// A message box that only records what it was asked to show, for the
// loader's tests: they link it in place of the X11 one.
#pragma once

#include <string>
#include <vector>

struct RecordedBox {
    std::string caption;
    std::string text;
};

extern std::vector<RecordedBox> recorded_boxes;  // every box shown, oldest first
