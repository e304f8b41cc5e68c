/*
 * Sends XTEST events over the connection of the given widget's display; the widget itself is not
 * their target.
 */
#include "tests/ui/runner/x_input.h"

#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>

namespace {

Display* display_of(GtkWidget* widget) {
  return GDK_DISPLAY_XDISPLAY(gtk_widget_get_display(widget));
}

}  // namespace

void x_move_pointer(GtkWidget* any_widget, int x, int y) {
  Display* d = display_of(any_widget);
  XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
  // Xlib buffers requests, so without the flush the motion could stay unsent.
  XFlush(d);
}

void x_button(GtkWidget* any_widget, bool press) {
  Display* d = display_of(any_widget);
  XTestFakeButtonEvent(d, 1, press ? True : False, CurrentTime);
  XFlush(d);
}
