// SPDX-License-Identifier: MIT
// Shows one message box on $DISPLAY with the caption and text from the
// command line and exits with 0 once it is dismissed; the message box tests
// drive it.
#include <cstdlib>

#include "desktop/message_box.h"

int main(int argc, char** argv)
{
    set_message_box_display(std::getenv("DISPLAY"));
    show_message_box(argc > 1 ? argv[1] : "Error", argc > 2 ? argv[2] : "A message.");
    return 0;
}
