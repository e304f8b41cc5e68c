/*
 * Holds two widgets in a homogeneous box and picks its orientation from the allocated width,
 * changing it from an idle handler.
 */
#include "app/helpers/widgets/two_button_row.h"

namespace app {

TwoButtonRow::TwoButtonRow(Gtk::Widget& first, Gtk::Widget& second)
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, kGap) {
  set_homogeneous(true);
  pack_start(first, Gtk::PACK_EXPAND_WIDGET);
  pack_start(second, Gtk::PACK_EXPAND_WIDGET);
}

TwoButtonRow::~TwoButtonRow() {
  // The idle handler captures this, so a pending turn must not outlive the row.
  turn_.disconnect();
}

void TwoButtonRow::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::Box::on_size_allocate(allocation);
  const auto wanted =
      allocation.get_width() >= kSideBySideWidth ? Gtk::ORIENTATION_HORIZONTAL : Gtk::ORIENTATION_VERTICAL;
  if (wanted == get_orientation() || turn_.connected()) return;
  // Turned after this layout pass: a resize asked for inside it is lost.
  turn_ = Glib::signal_idle().connect([this] {
    // The width is read afresh, so one pending turn serves any allocations that arrive before it
    // runs.
    const Gtk::Allocation now = get_allocation();
    set_orientation(now.get_width() >= kSideBySideWidth ? Gtk::ORIENTATION_HORIZONTAL
                                                        : Gtk::ORIENTATION_VERTICAL);
    return false;
  });
}

}  // namespace app
