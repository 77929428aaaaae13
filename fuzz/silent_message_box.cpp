// The silent message box: counts the boxes and keeps the last one's words.
#include "silent_message_box.h"

#include "render/message_box.h"

int silent_boxes_shown = 0;
std::string silent_box_caption;
std::string silent_box_text;

void reset_silent_boxes()
{
    silent_boxes_shown = 0;
    silent_box_caption.clear();
    silent_box_text.clear();
}

void show_message_box(const char* caption, const char* text)
{
    ++silent_boxes_shown;
    silent_box_caption = caption ? caption : "<null>";
    silent_box_text = text ? text : "<null>";
}
