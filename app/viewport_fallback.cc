/*
 * Decides whether a page fits its space and, where it doesn't, gives it a larger fixed size and
 * turns scrolling on. viewport_fallback() is plain arithmetic. on_size_allocate() runs it for the
 * new size and leaves a differing result in wanted_; apply(), run from an idle callback, copies
 * that to layout_ and sets the widgets.
 */
#include "app/viewport_fallback.h"

#include <glibmm/main.h>
#include <gtkmm/viewport.h>

#include <algorithm>

namespace app {

ViewportLayout viewport_fallback(int width, int height, int bottom_inset) {
  const int effective_height = height + bottom_inset;
  const bool landscape = width >= effective_height;
  const int min_width = landscape ? 400 : 300;
  const int min_height = landscape ? 300 : 400;
  ViewportLayout out;
  if (width >= min_width && effective_height >= min_height) {
    out.canvas_width = width;
    out.canvas_height = height;
    return out;
  }
  out.unchanged = false;
  out.canvas_width = std::max(width, min_width);
  out.canvas_height = std::max(height, min_height);
  // Both canvas sides are at least 300 here, so neither division is by zero. A 200 x 300 window
  // gets a 300 x 400 canvas and the scale min(0.667, 0.75) = 0.667.
  out.scale = std::min(static_cast<double>(std::max(width, 0)) / out.canvas_width,
                       static_cast<double>(std::max(height, 0)) / out.canvas_height);
  return out;
}

ViewportFallback::ViewportFallback() {
  set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_NEVER);
  set_shadow_type(Gtk::SHADOW_NONE);
  get_style_context()->add_class("viewport-fallback");
}

ViewportFallback::~ViewportFallback() {
  // The callback holds a bare this, so it must not outlive the widget.
  idle_.disconnect();
}

void ViewportFallback::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::ScrolledWindow::on_size_allocate(allocation);
  const ViewportLayout wanted = viewport_fallback(allocation.get_width(), allocation.get_height());
  if (wanted.unchanged && layout_.unchanged) {
    layout_ = wanted;
    return;
  }
  if (wanted == layout_) return;
  wanted_ = wanted;
  // Never change sizes inside an allocation.
  if (!idle_.connected()) {
    idle_ = Glib::signal_idle().connect(
        [this] {
          apply();
          return false;
        },
        Glib::PRIORITY_HIGH_IDLE);
  }
}

void ViewportFallback::apply() {
  const bool was_unchanged = layout_.unchanged;
  layout_ = wanted_;
  Gtk::Widget* child = get_child();
  // The scrolled window wraps a child that cannot scroll itself in a viewport; the size request
  // belongs on the page inside.
  if (auto* viewport = dynamic_cast<Gtk::Viewport*>(child)) {
    viewport->set_shadow_type(Gtk::SHADOW_NONE);
    child = viewport->get_child();
  }
  if (layout_.unchanged) {
    if (!was_unchanged) {
      set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_NEVER);
      if (child) child->set_size_request(-1, -1);
    }
    return;
  }
  set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_AUTOMATIC);
  if (child) child->set_size_request(layout_.canvas_width, layout_.canvas_height);
}

}  // namespace app
