// A message box with a caption and one OK button; returns once dismissed.
#pragma once

void show_message_box(const char* caption, const char* text);
