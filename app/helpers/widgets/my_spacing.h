// Spacing of the kit: empty boxes of a fixed height or width, insets, and
// applying insets to a widget as its margins.
#pragma once

#include <gtkmm/widget.h>

#include "app/helpers/widgets/kit_geometry.h"

namespace app {

class MySpacing {
 public:
  // Managed empty widgets, to pack between others.
  static Gtk::Widget* height(double h);
  static Gtk::Widget* width(double w);
  static Gtk::Widget* empty();

  static EdgeInsets all(double v) { return EdgeInsets::all(v); }
  static EdgeInsets x(double v) { return EdgeInsets::x(v); }
  static EdgeInsets y(double v) { return EdgeInsets::y(v); }
  static EdgeInsets xy(double x, double y) { return EdgeInsets::xy(x, y); }
  static EdgeInsets only(double left = 0, double right = 0, double top = 0, double bottom = 0) {
    return EdgeInsets::only(left, right, top, bottom);
  }
  // A desktop window has no system bars inside it: no top inset.
  static double safe_area_top() { return 0; }

  // Sets the widget's margins (rounded to whole pixels, never negative).
  static void apply_margin(Gtk::Widget& widget, const EdgeInsets& insets);
};

}  // namespace app
