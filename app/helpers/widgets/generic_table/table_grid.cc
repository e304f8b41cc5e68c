/*
 * Holds the shown rows as references into shared blocks that are kept alive beside them, together
 * with a running count of checked rows. Changes gather in a pending record until
 * notify_listeners() hands it out; the replace and reorder paths only mark a reset and leave the
 * notifying to their caller.
 */
#include "app/helpers/widgets/generic_table/table_grid.h"

namespace app {

void TableGrid::remove_all_rows(bool notify) {
  rows_.clear();
  keep_.clear();
  checked_count_ = 0;
  current_cell_.reset();
  pending_.reset = true;
  if (notify) notify_listeners();
}

void TableGrid::append_rows(std::vector<TableRow> rows, bool notify) {
  if (!rows.empty()) {
    auto owned = std::make_shared<const std::vector<TableRow>>(std::move(rows));
    rows_.reserve(rows_.size() + owned->size());
    for (const auto& row : *owned) {
      // The reference points into the shared vector, which is const and never reallocates; keeping
      // its owner in keep_ keeps the pointer valid.
      rows_.push_back(TableRowRef{&row, row.checked});
      if (row.checked) ++checked_count_;
    }
    keep_.push_back(std::move(owned));
    pending_.appended = true;
  }
  if (notify) notify_listeners();
}

void TableGrid::notify_listeners() {
  // The record is cleared before emitting, so a change made by a listener starts a new record
  // instead of being wiped.
  TableRowsChange change = pending_;
  pending_ = {};
  rows_changed_.emit(change);
  changed_.emit();
}

void TableGrid::replace_rows(TableDisplayRows rows, std::shared_ptr<const void> source) {
  rows_ = std::move(rows.rows);
  std::vector<std::shared_ptr<const void>> keep;
  keep.reserve(rows.pinned.size() + 1);
  if (source) keep.push_back(std::move(source));
  for (auto& pinned : rows.pinned) keep.push_back(std::move(pinned));
  keep_ = std::move(keep);
  current_cell_.reset();
  recount();
  pending_.reset = true;
}

void TableGrid::reorder_rows(std::vector<TableRowRef> rows,
                             std::vector<std::shared_ptr<const TableRow>> extra) {
  rows_ = std::move(rows);
  // Earlier owners stay, since reordered references may still point into their rows.
  for (auto& owner : extra) keep_.push_back(std::move(owner));
  current_cell_.reset();
  recount();
  pending_.reset = true;
}

void TableGrid::set_row_checked(std::size_t index, bool checked) {
  auto& ref = rows_.at(index);
  if (ref.checked == checked) return;
  ref.checked = checked;
  checked_count_ += checked ? 1 : -1;
}

void TableGrid::set_all_checked(bool checked) {
  for (auto& ref : rows_) ref.checked = checked;
  checked_count_ = checked ? rows_.size() : 0;
}

void TableGrid::recount() {
  checked_count_ = 0;
  for (const auto& ref : rows_) checked_count_ += ref.checked ? 1 : 0;
}

}  // namespace app
