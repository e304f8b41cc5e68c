// A press and release on a cell of a GenericTable's grid, as a pointer
// click would give them.
#pragma once

#include <gtkmm/treeview.h>

#include <string>

#include "app/helpers/widgets/generic_table/generic_table.h"

namespace test {

inline void click_table_cell(app::GenericTable& table, std::size_t row, std::size_t column) {
  auto& grid = table.grid_view();
  Gtk::TreeView& view = *grid.view_of(column);
  Gdk::Rectangle area;
  view.get_cell_area(Gtk::TreeModel::Path(std::to_string(row)), *grid.tree_column(column), area);
  GdkWindow* bin = view.get_bin_window()->gobj();
  GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(bin));
  for (GdkEventType type : {GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE}) {
    GdkEvent* event = gdk_event_new(type);
    event->button.window = GDK_WINDOW(g_object_ref(bin));
    event->button.send_event = TRUE;
    event->button.time = GDK_CURRENT_TIME;
    event->button.x = area.get_x() + area.get_width() / 2.0;
    event->button.y = area.get_y() + area.get_height() / 2.0;
    event->button.button = GDK_BUTTON_PRIMARY;
    gdk_event_set_device(event, gdk_seat_get_pointer(seat));
    gtk_main_do_event(event);
    gdk_event_free(event);
  }
}

}  // namespace test
