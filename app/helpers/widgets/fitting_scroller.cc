/*
 * Measures the child at the width the scroller really gets and reports that height as its own.
 * GTK's base answer is used only to find what the scroller adds around its content, which is then
 * put on top of the child's height.
 */
#include "app/helpers/widgets/fitting_scroller.h"

#include <algorithm>

namespace app {

FittingScroller::FittingScroller(int least) : least_(least) {
  set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  set_propagate_natural_height(true);
}

Gtk::SizeRequestMode FittingScroller::get_request_mode_vfunc() const {
  return Gtk::SIZE_REQUEST_HEIGHT_FOR_WIDTH;
}

void FittingScroller::get_preferred_height_vfunc(int& minimum, int& natural) const {
  int ignored = 0;
  int width = 0;
  // Asked for a height without a width, it answers for its natural width.
  get_preferred_width(ignored, width);
  get_preferred_height_for_width_vfunc(width, minimum, natural);
}

void FittingScroller::get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const {
  Gtk::ScrolledWindow::get_preferred_height_vfunc(minimum, natural);
  const Gtk::Widget* child = get_child();
  if (!child || !child->get_visible()) return;
  // What the scroller adds around its content, across and down.
  int own_least_width = 0;
  int child_least_width = 0;
  int ignored = 0;
  Gtk::ScrolledWindow::get_preferred_width_vfunc(own_least_width, ignored);
  child->get_preferred_width(child_least_width, ignored);
  const int inner = std::max(child_least_width, width - std::max(0, own_least_width - child_least_width));
  int plain = 0;
  child->get_preferred_height(ignored, plain);
  const int cap = get_max_content_height();
  // With no cap, a base natural height of 22 over a plain child height of 20 leaves 2 for the
  // scroller itself; a child 90 tall at the inner width then gives 92.
  const int chrome = std::max(0, natural - (cap >= 0 ? std::min(plain, cap) : plain));
  int content = 0;
  child->get_preferred_height_for_width(inner, ignored, content);
  natural = (cap >= 0 ? std::min(content, cap) : content) + chrome;
  if (least_ > 0) minimum = std::max(minimum, std::min(content, least_) + chrome);
  // A minimum above the natural height would be an invalid request.
  minimum = std::min(minimum, natural);
}

}  // namespace app
