// SPDX-License-Identifier: MIT
// GLUT keeps its X connection to itself; the current GL context's display is
// that connection, so its name is the one GLUT opened, from -display or
// $DISPLAY, and the context's drawable is the game's window. A lost
// connection is Xlib's to notice, inside whatever call of GLUT or of the GL
// library meets it; Xlib's process-wide handler is the one place that hears
// of it. Needs: GLX, Xlib.
#include "desktop/window_display.h"

#include <GL/glx.h>
#include <X11/Xlib.h>

#include "desktop/message_box.h"

namespace {

void (*display_lost_ending)(const char*) = nullptr;

int display_lost(Display* display)
{
    if (display_lost_ending) display_lost_ending(DisplayString(display));
    return 0;  // Xlib's exit handler ends the process then
}

}  // namespace

void show_message_boxes_on_window_display()
{
    Display* display = glXGetCurrentDisplay();
    if (display) set_message_box_owner(DisplayString(display), glXGetCurrentDrawable());
}

void end_game_when_display_lost(void (*ending)(const char* display_name))
{
    display_lost_ending = ending;
    XSetIOErrorHandler(display_lost);
}
