// Real pointer input through the XTEST extension, for drag-and-drop tests.
// Kept apart: X11 headers clash with gtest and gtkmm.
#pragma once

#include <gtk/gtk.h>

// Moves the pointer to the root-window position (x, y).
void x_move_pointer(GtkWidget* any_widget, int x, int y);
// Presses (true) or releases (false) the first button.
void x_button(GtkWidget* any_widget, bool press);
