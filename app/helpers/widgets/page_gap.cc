/*
 * Each size allocation compares the gap that the toplevel's width asks for with the gap last set;
 * a difference queues one idle callback, which measures again before it sets both margins.
 */
#include "app/helpers/widgets/page_gap.h"

#include <glibmm/main.h>

namespace app {

int page_gap_for_width(int logical_width, int step) {
  // Integer division rounds halves up: with a step of 20, 1189 becomes 1180 and gives 12, while
  // 1190 becomes 1200 and gives 24. A step of 0 would divide by zero.
  const int rounded = (logical_width + step / 2) / step * step;
  return rounded >= 1200 ? 24 : 12;
}

PageGapFollower::PageGapFollower(Gtk::Widget& page, int step) : page_(page), step_(step) {
  allocated_ = page_.signal_size_allocate().connect([this](Gtk::Allocation&) {
    // An unrealised window has no width yet: nothing changes.
    const int gap = window_gap();
    if (gap == 0 || gap == gap_ || later_.connected()) return;
    later_ = Glib::signal_idle().connect([this] {
      const int now = window_gap();
      if (now != 0 && now != gap_) {
        gap_ = now;
        page_.set_margin_start(gap_);
        page_.set_margin_end(gap_);
      }
      return false;
    });
  });
}

PageGapFollower::~PageGapFollower() {
  allocated_.disconnect();
  later_.disconnect();
}

int PageGapFollower::window_gap() const {
  const Gtk::Widget* window = page_.get_toplevel();
  if (!window || !window->get_is_toplevel()) return 0;
  const int width = window->get_allocated_width();
  return width > 1 ? page_gap_for_width(width, step_) : 0;
}

}  // namespace app
