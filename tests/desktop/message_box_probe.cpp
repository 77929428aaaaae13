// SPDX-License-Identifier: MIT
// Shows one message box on $DISPLAY with the caption and text from the
// command line, owned by the window whose id comes third (none without
// one), and exits with 0 once it is dismissed; the message box tests drive
// it.
#include <cstdlib>

#include "desktop/message_box.h"

int main(int argc, char** argv)
{
    set_message_box_owner(std::getenv("DISPLAY"), argc > 3 ? std::strtoul(argv[3], nullptr, 0) : 0);
    show_message_box(argc > 1 ? argv[1] : "Error", argc > 2 ? argv[2] : "A message.");
    return 0;
}
