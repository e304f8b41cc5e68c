/*
 * Asks the X server itself, so the window must be realized; without the PMinSize flag the answer
 * is {0, 0}.
 */
#include "tests/ui/runner/x_hints.h"

#include <X11/Xutil.h>
#include <gdk/gdkx.h>

std::pair<int, int> x_min_size(GtkWidget* window) {
  GdkWindow* gdk_window = gtk_widget_get_window(window);
  XSizeHints hints{};
  long supplied = 0;
  XGetWMNormalHints(GDK_WINDOW_XDISPLAY(gdk_window), GDK_WINDOW_XID(gdk_window), &hints, &supplied);
  if (!(hints.flags & PMinSize)) return {0, 0};
  return {hints.min_width, hints.min_height};
}
