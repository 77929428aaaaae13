// SPDX-License-Identifier: MIT
// A message box with a caption and one OK button, for the loader's failure
// messages. It lives in a library of its own (the X11 one for the game), so
// tests and the fuzzer link a recording or silent one instead.
#pragma once

// Shows the text (lines split at '\n') under the caption and returns once the
// player has dismissed it. Does nothing where no display can be opened.
void show_message_box(const char* caption, const char* text);
