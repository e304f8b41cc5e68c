#include "app/helpers/widgets/generic_table/steady_scroller.h"

#include <gtkmm/scrollbar.h>

#include <algorithm>

namespace app {

SteadyScroller::SteadyScroller() {
  set_overlay_scrolling(false);
}

int SteadyScroller::hidden_bar() const {
  Gtk::PolicyType across = Gtk::POLICY_NEVER;
  Gtk::PolicyType down = Gtk::POLICY_NEVER;
  get_policy(across, down);
  if (across != Gtk::POLICY_AUTOMATIC) return 0;
  const Gtk::Scrollbar* bar = get_hscrollbar();
  if (!bar || bar->get_visible()) return 0;
  int least = 0;
  int ignored = 0;
  bar->get_preferred_height(least, ignored);
  return least;
}

void SteadyScroller::get_preferred_height_vfunc(int& minimum, int& natural) const {
  Gtk::ScrolledWindow::get_preferred_height_vfunc(minimum, natural);
  minimum += hidden_bar();
  natural = std::max(natural, minimum);
}

void SteadyScroller::get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const {
  Gtk::ScrolledWindow::get_preferred_height_for_width_vfunc(width, minimum, natural);
  minimum += hidden_bar();
  natural = std::max(natural, minimum);
}

void SteadyScroller::on_size_allocate(Gtk::Allocation& allocation) {
  // A tree view settles the header the upright bar starts below when it is
  // asked for its height, which GTK does only inside this allocation: ask
  // first, then measure afresh (the cached least predates the header).
  if (Gtk::Widget* child = get_child()) {
    int ignored_least = 0;
    int ignored_natural = 0;
    child->get_preferred_height(ignored_least, ignored_natural);
  }
  int least_width = 0;
  int least_height = 0;
  int ignored = 0;
  get_preferred_width_vfunc(least_width, ignored);
  get_preferred_height_for_width_vfunc(std::max(allocation.get_width(), least_width), least_height, ignored);
  // Less than the least is a passing state (the parents are laid out again
  // in the next frame); what does not fit is clipped by them meanwhile.
  allocation.set_width(std::max(allocation.get_width(), least_width));
  allocation.set_height(std::max(allocation.get_height(), least_height));
  Gtk::ScrolledWindow::on_size_allocate(allocation);
}

}  // namespace app
