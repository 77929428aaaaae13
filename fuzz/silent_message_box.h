// A message box that shows nothing and keeps what it was asked to show, for
// the fuzz targets: they link it in place of the X11 box, so a refused file
// opens no window and the file target can check the box's text.
#pragma once

#include <string>

extern int silent_boxes_shown;          // boxes asked for since the last reset
extern std::string silent_box_caption;  // of the last box
extern std::string silent_box_text;     // of the last box

void reset_silent_boxes();
