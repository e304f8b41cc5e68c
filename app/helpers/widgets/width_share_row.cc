/*
 * Sizes one child inside a wider row. Measuring and allocating both go through child_width, so the
 * height asked for a width matches the width the child then gets. A missing or hidden child makes
 * each request zero and is not allocated.
 */
#include "app/helpers/widgets/width_share_row.h"

#include <algorithm>
#include <cmath>

namespace app {

WidthShareRow::WidthShareRow(Gtk::Widget& child, double share, bool at_end)
    : share_(std::clamp(share, 0.0, 1.0)), at_end_(at_end) {
  // Without a window of its own, the row must add its allocation's x and y when placing the child.
  set_has_window(false);
  add(child);
}

int WidthShareRow::child_width(int width) const {
  const Gtk::Widget* child = get_child();
  if (!child || !child->get_visible()) return 0;
  int least = 0;
  int natural = 0;
  child->get_preferred_width(least, natural);
  const int share = static_cast<int>(std::floor(width * share_));
  // With share 0.5 in a row of 400, a natural width of 300 is cut to 200, but a least width of 250
  // gives 250. In a row of 200 that child gets 200, since the row's width is the last limit.
  return std::min(width, std::max(least, std::min(natural, share)));
}

Gtk::SizeRequestMode WidthShareRow::get_request_mode_vfunc() const {
  return Gtk::SIZE_REQUEST_HEIGHT_FOR_WIDTH;
}

void WidthShareRow::get_preferred_width_vfunc(int& minimum, int& natural) const {
  minimum = natural = 0;
  const Gtk::Widget* child = get_child();
  if (child && child->get_visible()) child->get_preferred_width(minimum, natural);
}

void WidthShareRow::get_preferred_height_vfunc(int& minimum, int& natural) const {
  minimum = natural = 0;
  const Gtk::Widget* child = get_child();
  if (child && child->get_visible()) child->get_preferred_height(minimum, natural);
}

void WidthShareRow::get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const {
  minimum = natural = 0;
  const Gtk::Widget* child = get_child();
  if (child && child->get_visible())
    child->get_preferred_height_for_width(std::max(1, child_width(width)), minimum, natural);
}

void WidthShareRow::get_preferred_width_for_height_vfunc(int, int& minimum, int& natural) const {
  get_preferred_width_vfunc(minimum, natural);
}

void WidthShareRow::on_size_allocate(Gtk::Allocation& allocation) {
  set_allocation(allocation);
  Gtk::Widget* child = get_child();
  if (!child || !child->get_visible()) return;
  const int width = child_width(allocation.get_width());
  // At the end, a child of 200 in a row of 400 at x 10 starts at 210.
  Gtk::Allocation place(allocation.get_x() + (at_end_ ? allocation.get_width() - width : 0),
                        allocation.get_y(), width, allocation.get_height());
  child->size_allocate(place);
}

}  // namespace app
