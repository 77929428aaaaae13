/*
 * Ignores the caption and text and returns at once, displaying nothing.
 */
#include "render/message_box.h"

void show_message_box(const char*, const char*) {}
