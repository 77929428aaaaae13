// SPDX-License-Identifier: MIT
// GLUT keeps its X connection to itself; the current GL context's display is
// that connection, so its name is the one GLUT opened, from -display or
// $DISPLAY, and the context's drawable is the game's window. Needs: GLX, Xlib.
#include "desktop/window_display.h"

#include <GL/glx.h>
#include <X11/Xlib.h>

#include "desktop/message_box.h"

namespace {

// While a box is up the game is not running yet, but its window can still
// get the keyboard (a click on it, Alt-Tab): what was typed there then must
// not act once play begins. The round trip puts everything the server sent
// before the box closed into GLUT's queue, where it is taken out unread.
void drop_keys_sent_to_window()
{
    Display* display = glXGetCurrentDisplay();
    if (!display) return;
    const Window window = glXGetCurrentDrawable();
    XSync(display, False);
    XEvent event;
    while (XCheckWindowEvent(display, window, KeyPressMask | KeyReleaseMask, &event)) {}
}

}  // namespace

void show_message_boxes_on_window_display()
{
    Display* display = glXGetCurrentDisplay();
    if (display)
        set_message_box_owner(DisplayString(display), glXGetCurrentDrawable(),
                              drop_keys_sent_to_window);
}
