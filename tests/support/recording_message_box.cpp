// SPDX-License-Identifier: MIT
// The recording message box: each call is kept, nothing is drawn.
#include "recording_message_box.h"

#include "desktop/message_box.h"

std::vector<RecordedBox> recorded_boxes;

void show_message_box(const char* caption, const char* text)
{
    recorded_boxes.push_back({caption ? caption : "<null>", text ? text : "<null>"});
}
