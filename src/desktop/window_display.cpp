// SPDX-License-Identifier: MIT
// GLUT keeps its X connection to itself; the current GL context's display is
// that connection, so its name is the one GLUT opened, from -display or
// $DISPLAY, and the context's drawable is the game's window. Needs: GLX, Xlib.
#include "desktop/window_display.h"

#include <GL/glx.h>
#include <X11/Xlib.h>

#include "desktop/message_box.h"

void show_message_boxes_on_window_display()
{
    Display* display = glXGetCurrentDisplay();
    if (display) set_message_box_owner(DisplayString(display), glXGetCurrentDrawable());
}
