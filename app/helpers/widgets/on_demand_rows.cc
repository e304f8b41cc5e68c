#include "app/helpers/widgets/on_demand_rows.h"

#include <gtkmm/adjustment.h>

#include <algorithm>

namespace app {

OnDemandRows::OnDemandRows(Gtk::ScrolledWindow& scroller, Gtk::Box& rows) : scroller_(scroller), rows_(rows) {
  auto adjustment = scroller_.get_vadjustment();
  // Outside the allocation that moved or resized the view: after it.
  moved_ = adjustment->signal_value_changed().connect([this] { idle_.post([this] { fill(); }); });
  resized_ = adjustment->signal_changed().connect([this] { idle_.post([this] { fill(); }); });
}

OnDemandRows::~OnDemandRows() {
  moved_.disconnect();
  resized_.disconnect();
}

void OnDemandRows::reset(std::size_t count, Build build) {
  for (auto* child : rows_.get_children()) rows_.remove(*child);
  build_ = std::move(build);
  count_ = count;
  built_ = 0;
  build_batch();
  idle_.post([this] { fill(); });
}

void OnDemandRows::build_batch() {
  const std::size_t end = std::min(count_, built_ + kBatch);
  for (; built_ < end; ++built_) {
    Gtk::Widget* row = build_ ? build_(built_) : nullptr;
    if (row) rows_.pack_start(*row, Gtk::PACK_SHRINK);
  }
  rows_.show_all();
}

void OnDemandRows::fill() {
  if (built_ >= count_) return;
  auto adjustment = scroller_.get_vadjustment();
  const double page = adjustment->get_page_size();
  // Not placed yet: the next allocation asks again.
  if (page <= 0) return;
  const double below = adjustment->get_upper() - (adjustment->get_value() + page);
  if (below > page) return;
  build_batch();
  // The new rows change the list's height: the adjustment tells when they
  // are placed, and this runs again.
}

}  // namespace app
