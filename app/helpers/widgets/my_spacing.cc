/*
 * Makes fixed-size empty boxes and writes insets to a widget as whole-pixel margins.
 */
#include "app/helpers/widgets/my_spacing.h"

#include <gtkmm/box.h>

#include <cmath>

namespace app {
namespace {

// Halves round away from zero, so 2.5 becomes 3.
int px(double v) {
  return static_cast<int>(std::lround(non_negative(v)));
}

Gtk::Widget* box(int w, int h) {
  auto* b = Gtk::make_managed<Gtk::Box>();
  b->set_size_request(w, h);
  b->set_hexpand(false);
  b->set_vexpand(false);
  b->show();
  return b;
}

}  // namespace

Gtk::Widget* MySpacing::height(double h) {
  return box(0, px(h));
}
Gtk::Widget* MySpacing::width(double w) {
  return box(px(w), 0);
}
Gtk::Widget* MySpacing::empty() {
  return box(0, 0);
}

void MySpacing::apply_margin(Gtk::Widget& widget, const EdgeInsets& insets) {
  // Start and end follow the text direction: in a right-to-left layout `left` lands on the right.
  widget.set_margin_start(px(insets.left));
  widget.set_margin_end(px(insets.right));
  widget.set_margin_top(px(insets.top));
  widget.set_margin_bottom(px(insets.bottom));
}

}  // namespace app
