// Reads what the X server holds as a window's minimum size (WM_NORMAL_HINTS).
// Kept apart: X11 headers clash with gtest and gtkmm.
#pragma once

#include <gtk/gtk.h>

#include <utility>

std::pair<int, int> x_min_size(GtkWidget* window);
