// What a user sees of the kit's pop-up menus: each opens as large as what it
// lists (plus its border; a Part's own width where one is given), at its
// anchor, and closes on Escape and on a click beside it, leaving whatever it
// was opened over (a dialog) open.
#pragma once

#include <gdk/gdkkeysyms.h>
#include <gtkmm/bin.h>
#include <gtkmm/window.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "app/helpers/widgets/custom_popup_menu.h"
#include "app/helpers/widgets/modal_route.h"
#include "app/helpers/widgets/tracked.h"
#include "app/view/layouts/app_bar.h"
#include "app/view/layouts/top_bar.h"
#include "tests/support/main_loop.h"
#include "tests/ui/layout_checks.h"
#include "tests/ui/widgets/widget_test_support.h"

namespace test {

// One frame of the window reaches the display.
inline void paint_once(Gtk::Window& window) {
  GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(window.gobj()));
  if (!clock) return;
  bool painted = false;
  const gulong handler =
      g_signal_connect_swapped(clock, "after-paint", G_CALLBACK(+[](bool* flag) { *flag = true; }), &painted);
  window.queue_draw();
  run_until([&] { return painted; });
  g_signal_handler_disconnect(clock, handler);
}

// The widget's rectangle in the window.
inline Gdk::Rectangle in_window(Gtk::Widget& widget, Gtk::Window& window) {
  return area_in(widget, window).value_or(Gdk::Rectangle());
}

// Waits until the widget keeps one place and size over three painted frames.
inline Gdk::Rectangle settled_area(Gtk::Widget& widget, Gtk::Window& window) {
  Gdk::Rectangle last = in_window(widget, window);
  int same = 0;
  for (int i = 0; i < 60 && same < 3; ++i) {
    paint_once(window);
    const Gdk::Rectangle now = in_window(widget, window);
    same = now == last ? same + 1 : 0;
    last = now;
  }
  return last;
}

struct PopupExpectation {
  std::string name;
  // The frame's width where its Part gives one (the window permitting).
  std::optional<int> width;
};

// Opens the pop-up and answers what is wrong with it: a frame larger than
// what it lists (or off its Part's width), away from its anchor, above it
// where the room below shows an entry (a select field's menu: the whole
// menu), or left open by Escape or by a click beside it.
inline std::vector<std::string> popup_faults(app::CustomPopupMenu& popup, Gtk::Window& window,
                                             const PopupExpectation& expected) {
  using namespace std::chrono_literals;
  std::vector<std::string> faults;
  const auto fault = [&faults, &expected](const std::string& what) {
    faults.push_back(expected.name + ": " + what);
  };
  app::ModalLayer* layer = app::find_modal_layer(popup);
  const std::size_t dialogs = layer ? layer->size() : 0;
  const auto opened = [&popup, &window, &fault]() -> Gtk::ScrolledWindow* {
    popup.open();
    auto* frame = dynamic_cast<Gtk::ScrolledWindow*>(popup.menu_frame());
    if (!popup.is_open() || !frame) {
      fault("does not open in the window");
      return nullptr;
    }
    if (!run_until([&] { return frame->get_mapped() && frame->get_allocated_width() > 1; }))
      fault("is not shown");
    return frame;
  };
  Gtk::ScrolledWindow* frame = opened();
  if (!frame) return faults;
  const Gdk::Rectangle menu = settled_area(*frame, window);
  const Gdk::Rectangle anchor = in_window(popup, window);
  const int window_width = window.get_allocated_width();
  const int window_height = window.get_allocated_height();

  // Sized by what it lists: the content's own width and its height at that
  // width, a border around them, no more.
  auto* viewport = dynamic_cast<Gtk::Bin*>(frame->get_child());
  Gtk::Widget* content = viewport ? viewport->get_child() : nullptr;
  if (!content) {
    fault("has no content");
  } else {
    int least = 0;
    int width = 0;
    content->get_preferred_width(least, width);
    int ignored = 0;
    int height = 0;
    content->get_preferred_height_for_width(std::max(least, menu.get_width() - 2), ignored, height);
    constexpr int kBorder = 4;  // both sides of the frame's line
    const int room_width = window_width - 16;
    if (menu.get_width() > std::min(width, room_width) + kBorder)
      fault("is " + std::to_string(menu.get_width()) + " wide for content " + std::to_string(width) +
            " wide");
    if (menu.get_height() > height + kBorder)
      fault("is " + std::to_string(menu.get_height()) + " high for content " + std::to_string(height) +
            " high");
    if (menu.get_width() < std::min(width, room_width))
      fault("is " + std::to_string(menu.get_width()) + " wide, narrower than its content (" +
            std::to_string(width) + ")");
  }
  // What it lists reads whole: no line is cut through by the frame or by a
  // list of its own (one scrolled wholly away is a scroll from view, and so
  // is one cut by the top or bottom of a view that scrolls up and down: a
  // menu as tall as the room left scrolls the rest).
  if (content) {
    const auto lines = [](auto& self, Gtk::Widget& w, std::vector<Gtk::Label*>& out) -> void {
      if (auto* label = dynamic_cast<Gtk::Label*>(&w)) {
        if (label->get_mapped() && !label->get_text().empty()) out.push_back(label);
        return;
      }
      if (auto* container = dynamic_cast<Gtk::Container*>(&w))
        for (Gtk::Widget* child : container->get_children()) self(self, *child, out);
    };
    std::vector<Gtk::Label*> labels;
    lines(lines, *content, labels);
    for (Gtk::Label* label : labels) {
      Gtk::Widget* view = frame;
      for (Gtk::Widget* p = label->get_parent(); p && p != frame; p = p->get_parent())
        if (auto* inner = dynamic_cast<Gtk::ScrolledWindow*>(p)) {
          view = inner;
          break;
        }
      const auto at = area_in(*label, *view);
      if (!at) continue;
      const Gdk::Rectangle shown(0, 0, view->get_allocated_width(), view->get_allocated_height());
      Gdk::Rectangle cut = *at;
      const bool seen = cut.intersects(shown);
      const bool whole = at->get_x() >= 0 && at->get_y() >= 0 &&
                         at->get_x() + at->get_width() <= shown.get_width() &&
                         at->get_y() + at->get_height() <= shown.get_height();
      const auto scroller = dynamic_cast<Gtk::ScrolledWindow*>(view);
      const auto v = scroller ? scroller->get_vadjustment() : Glib::RefPtr<Gtk::Adjustment>();
      const bool scrolls = v && v->get_upper() - v->get_page_size() > 1;
      const bool across = at->get_x() >= 0 && at->get_x() + at->get_width() <= shown.get_width();
      if (seen && !whole && !(scrolls && across))
        fault("cuts the line \"" + std::string(label->get_text()) + "\" (" + describe(*at) + ")");
    }
  }
  if (expected.width) {
    const int wanted = std::min(*expected.width, window_width - 16);
    if (std::abs(menu.get_width() - wanted) > 2)
      fault("is " + std::to_string(menu.get_width()) + " wide, not " + std::to_string(wanted));
  }
  // Placed by its anchor: it begins just below it, as tall as the room left
  // down to 8 above the window's bottom allows (the rest scrolls). It ends
  // just above its anchor only when the room below cannot show its first
  // entry; and it overlaps its anchor across.
  const int below = anchor.get_y() + anchor.get_height();
  const int menu_bottom = menu.get_y() + menu.get_height();
  const bool under = menu.get_y() >= below - 2 && menu.get_y() <= below + 40;
  const bool over = menu_bottom <= anchor.get_y() + 2 && menu_bottom >= anchor.get_y() - 40;
  int entry = 0;
  if (content) {
    Gtk::Widget* first = content;
    if (auto* container = dynamic_cast<Gtk::Container*>(content))
      for (Gtk::Widget* child : container->get_children())
        if (child->get_visible()) {
          first = child;
          break;
        }
    int ignored = 0;
    first->get_preferred_height_for_width(std::max(1, menu.get_width() - 2), ignored, entry);
  }
  const int room_below = window_height - 8 - below;
  // A select field's menu opens below only when it fits there whole, and 8
  // from the top when it fits neither below nor above.
  const bool select = popup.select_placement();
  const int wanted_below = select ? menu.get_height() + 4 : entry + 4;
  const bool at_top = select && menu.get_y() == 8 && menu.get_height() + 8 > anchor.get_y() - 4;
  if (over && !under && room_below >= wanted_below)
    fault("opens above its anchor " + describe(anchor) + " at " + describe(menu) + " with " +
          std::to_string(room_below) + " below it, room for " + (select ? "the menu " : "an entry ") +
          std::to_string(wanted_below - 4) + " high");
  if (!under && !over && !at_top)
    fault("opens at " + describe(menu) + ", neither just below nor just above its anchor " +
          describe(anchor));
  if (under && menu_bottom > window_height - 8 + 2)
    fault("reaches " + std::to_string(menu_bottom) + ", past 8 above the window's bottom");
  if (menu.get_x() > anchor.get_x() + anchor.get_width() || menu.get_x() + menu.get_width() < anchor.get_x())
    fault("opens at x " + std::to_string(menu.get_x()) + ", away from its anchor " + describe(anchor));
  if (menu.get_x() < 0 || menu.get_y() < 0 || menu.get_x() + menu.get_width() > window_width ||
      menu.get_y() + menu.get_height() > window_height)
    fault("lies outside the window (" + describe(menu) + ")");

  // Escape closes it, and only it (a dialog under it that Escape closes
  // takes the pop-up with it).
  app::Tracked<app::CustomPopupMenu> alive(&popup);
  press_key(window, GDK_KEY_Escape);
  if (!run_until([&] { return !alive.get() || !popup.is_open(); }, 2s)) {
    fault("stays open on Escape");
    popup.close();
  }
  if (!alive.get() || (layer && layer->size() != dialogs)) {
    fault("Escape closed the dialog under it");
    return faults;
  }
  // A click beside it closes it, and only it.
  frame = opened();
  if (!frame) return faults;
  const Gdk::Rectangle again = settled_area(*frame, window);
  const int x = again.get_x() > 12 ? again.get_x() - 6 : again.get_x() + again.get_width() + 6;
  const int y = again.get_y() + again.get_height() / 2;
  click(window, x, y);
  if (!run_until([&] { return !popup.is_open(); }, 2s)) {
    fault("stays open on a click beside it at " + std::to_string(x) + "," + std::to_string(y));
    popup.close();
  }
  if (layer && layer->size() != dialogs) fault("a click beside it closed the dialog under it");
  paint_once(window);
  return faults;
}

// Opens every pop-up menu below `root` but the frame's own bars' (measured
// with their sizes on their own) and answers what is wrong with each;
// `opened` counts them.
inline std::vector<std::string> popups_below_faults(Gtk::Widget& root, Gtk::Window& window,
                                                    std::size_t& opened) {
  std::vector<app::CustomPopupMenu*> menus;
  const auto visit = [&menus](auto& self, Gtk::Widget& w) -> void {
    if (!w.get_mapped() || dynamic_cast<app::TopBar*>(&w) || dynamic_cast<app::AppBar*>(&w)) return;
    if (auto* menu = dynamic_cast<app::CustomPopupMenu*>(&w)) {
      if (menu->is_sensitive()) menus.push_back(menu);
      return;
    }
    if (auto* container = dynamic_cast<Gtk::Container*>(&w))
      for (Gtk::Widget* child : container->get_children()) self(self, *child);
  };
  visit(visit, root);
  std::vector<std::string> faults;
  for (app::CustomPopupMenu* menu : menus) {
    ++opened;
    const std::string name = std::string("the pop-up ") + G_OBJECT_TYPE_NAME(menu->get_parent()->gobj()) +
                             " at " + describe(in_window(*menu, window));
    for (std::string& fault : popup_faults(*menu, window, {name, {}})) faults.push_back(std::move(fault));
  }
  return faults;
}

}  // namespace test
