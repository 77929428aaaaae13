// SPDX-License-Identifier: MIT
// Shows one message box with the caption and text from the command line and
// exits with 0 once it is dismissed; the message box tests drive it.
#include "render/message_box.h"

int main(int argc, char** argv)
{
    show_message_box(argc > 1 ? argv[1] : "Error", argc > 2 ? argv[2] : "A message.");
    return 0;
}
