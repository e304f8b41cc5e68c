// What a user sees of a widget in its window: whether it lies whole inside
// its toplevel and inside every container around it (a scrolled window's
// viewport, a clipped card), and whether another widget covers it.
#pragma once

#include <gtkmm/scrolledwindow.h>
#include <gtkmm/viewport.h>
#include <gtkmm/widget.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace test {

// The widget's area in `other`'s coordinates; none when they share no window.
inline std::optional<Gdk::Rectangle> area_in(Gtk::Widget& widget, Gtk::Widget& other) {
  int x = 0, y = 0;
  if (!widget.translate_coordinates(other, 0, 0, x, y)) return std::nullopt;
  return Gdk::Rectangle(x, y, widget.get_allocated_width(), widget.get_allocated_height());
}

inline std::string describe(const Gdk::Rectangle& r) {
  std::ostringstream out;
  out << r.get_width() << "x" << r.get_height() << "+" << r.get_x() << "+" << r.get_y();
  return out.str();
}

// Empty when the widget is shown whole: mapped, not empty, inside each of
// its ancestors up to the toplevel and clear of each of `over`; otherwise
// what hides it.
inline std::string hidden_part(Gtk::Widget& widget, const std::vector<Gtk::Widget*>& over = {}) {
  const std::string name = G_OBJECT_TYPE_NAME(widget.gobj());
  if (!widget.get_mapped()) return name + " is not shown";
  if (widget.get_allocated_width() < 2 || widget.get_allocated_height() < 2) return name + " has no room";
  for (Gtk::Widget* outer = widget.get_parent(); outer; outer = outer->get_parent()) {
    const auto area = area_in(widget, *outer);
    if (!area) return name + " lies outside its window";
    const bool inside = area->get_x() >= 0 && area->get_y() >= 0 &&
                        area->get_x() + area->get_width() <= outer->get_allocated_width() &&
                        area->get_y() + area->get_height() <= outer->get_allocated_height();
    if (!inside) {
      return name + " (" + describe(*area) + ") is cut by " + G_OBJECT_TYPE_NAME(outer->gobj()) + " (" +
             std::to_string(outer->get_allocated_width()) + "x" +
             std::to_string(outer->get_allocated_height()) + ")";
    }
  }
  Gtk::Widget* top = widget.get_toplevel();
  const auto mine = area_in(widget, *top);
  for (Gtk::Widget* other : over) {
    if (!other || !other->get_mapped()) continue;
    const auto theirs = area_in(*other, *top);
    Gdk::Rectangle a = *mine;
    if (theirs && a.intersects(*theirs)) {
      return name + " (" + describe(*mine) + ") lies under " + G_OBJECT_TYPE_NAME(other->gobj()) + " (" +
             describe(*theirs) + ")";
    }
  }
  return {};
}

// Empty when the user can bring the widget whole into view: it is shown and
// has room, and each container around it either holds it whole or scrolls
// to it in the direction it is cut (a scrolled window with room of its own,
// itself within reach); otherwise what keeps it out of reach.
inline std::string unreachable_part(Gtk::Widget& widget) {
  const std::string name = G_OBJECT_TYPE_NAME(widget.gobj());
  if (!widget.get_mapped()) return name + " is not shown";
  if (widget.get_allocated_width() < 2 || widget.get_allocated_height() < 2) return name + " has no room";
  Gtk::Widget* inner = &widget;  // what has to lie inside the next container
  for (Gtk::Widget* outer = widget.get_parent(); outer; outer = outer->get_parent()) {
    if (dynamic_cast<Gtk::Viewport*>(outer)) continue;  // its scrolled window decides
    const auto area = area_in(*inner, *outer);
    if (!area) return name + " lies outside its window";
    const bool cut_x = area->get_x() < 0 || area->get_x() + area->get_width() > outer->get_allocated_width();
    const bool cut_y =
        area->get_y() < 0 || area->get_y() + area->get_height() > outer->get_allocated_height();
    if (auto* scroller = dynamic_cast<Gtk::ScrolledWindow*>(outer)) {
      Gtk::PolicyType h = Gtk::POLICY_AUTOMATIC, v = Gtk::POLICY_AUTOMATIC;
      scroller->get_policy(h, v);
      const auto scrolls = [](Gtk::PolicyType p) {
        return p == Gtk::POLICY_AUTOMATIC || p == Gtk::POLICY_ALWAYS;
      };
      if ((cut_x && !scrolls(h)) || (cut_y && !scrolls(v))) {
        return name + " (" + describe(*area) + ") is cut by a scrolled window that does not scroll that way";
      }
      if ((cut_y && scroller->get_allocated_height() < 24) ||
          (cut_x && scroller->get_allocated_width() < 24)) {
        return name + " lies in a scrolled window with no room (" +
               std::to_string(scroller->get_allocated_width()) + "x" +
               std::to_string(scroller->get_allocated_height()) + ")";
      }
      inner = scroller;  // from here up, what shows it is the scrolled window
      continue;
    }
    if (cut_x || cut_y) {
      return name + " (" + describe(*area) + ") is cut by " + G_OBJECT_TYPE_NAME(outer->gobj()) + " (" +
             std::to_string(outer->get_allocated_width()) + "x" +
             std::to_string(outer->get_allocated_height()) + ")";
    }
  }
  return {};
}

// One notch of the mouse wheel down over a scrolled window's content, through
// GTK's own event path.
inline void scroll_down(Gtk::ScrolledWindow& scroller) {
  auto* viewport = dynamic_cast<Gtk::Viewport*>(scroller.get_child());
  GdkWindow* bin = viewport ? viewport->get_bin_window()->gobj() : scroller.get_window()->gobj();
  GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(bin));
  GdkEvent* event = gdk_event_new(GDK_SCROLL);
  event->scroll.window = GDK_WINDOW(g_object_ref(bin));
  event->scroll.send_event = TRUE;
  event->scroll.time = GDK_CURRENT_TIME;
  event->scroll.x = 10;
  event->scroll.y = 10;
  event->scroll.direction = GDK_SCROLL_DOWN;
  gdk_event_set_device(event, gdk_seat_get_pointer(seat));
  gtk_main_do_event(event);
  gdk_event_free(event);
}

}  // namespace test
