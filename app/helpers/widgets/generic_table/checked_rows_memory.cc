/*
 * Keeps checked rows in a list, for their order, and a map from key to list position, for lookup,
 * and merges them with incoming rows for display. Incoming rows go through take_one() to
 * remember() or forget(). rows_for_display() only reads the result, so take_incoming() has to run
 * first for new checks to show.
 */
#include "app/helpers/widgets/generic_table/checked_rows_memory.h"

namespace app {

void CheckedRowsMemory::remember(const std::string& key, const TableRow& row) {
  // A new copy replaces the shared pointer and the old row is never edited, so display rows that
  // pinned the old copy still point at valid data.
  auto copy = std::make_shared<const TableRow>(row.with_checked(true));
  ++version_;
  auto found = index_.find(key);
  if (found != index_.end()) {
    found->second->row = std::move(copy);
    return;
  }
  entries_.push_back(Entry{key, std::move(copy)});
  // List iterators survive inserts and erases of other entries, so the map can hold them.
  index_.emplace(key, std::prev(entries_.end()));
}

void CheckedRowsMemory::forget(const std::string& key) {
  auto found = index_.find(key);
  if (found == index_.end()) return;
  ++version_;
  // The list node goes first, while found still gives its position; key is not read after this.
  entries_.erase(found->second);
  index_.erase(found);
}

void CheckedRowsMemory::clear() {
  if (!entries_.empty()) ++version_;
  index_.clear();
  entries_.clear();
}

void CheckedRowsMemory::take_one(const TableRow& row, bool checked, std::string& key) {
  // Forgetting from an empty memory changes nothing, so unchecked rows need
  // no key then: a large unchecked page costs no key building.
  if (!checked && entries_.empty()) return;
  write_row_key(row, key);
  if (checked) {
    remember(key, row);
  } else {
    forget(key);
  }
}

void CheckedRowsMemory::take_incoming(std::span<const TableRowRef> rows) {
  std::string key;
  for (const auto& ref : rows) take_one(*ref.row, ref.checked, key);
}

void CheckedRowsMemory::take_incoming(const std::vector<TableRow>& rows) {
  std::string key;
  for (const auto& row : rows) take_one(row, row.checked, key);
}

TableDisplayRows CheckedRowsMemory::rows_for_display(std::vector<TableRowRef> incoming,
                                                     bool checked_rows_first) const {
  TableDisplayRows out;
  if (!checked_rows_first || entries_.empty()) {
    out.rows = std::move(incoming);
    return out;
  }
  out.rows.reserve(entries_.size() + incoming.size());
  out.pinned.reserve(entries_.size());
  for (const auto& entry : entries_) {
    out.rows.push_back(TableRowRef{entry.row.get(), true});
    out.pinned.push_back(entry.row);
  }
  // One buffer serves the whole loop. With A and B remembered and B and C incoming, the result is
  // A, B, C.
  std::string key;
  for (const auto& ref : incoming) {
    write_row_key(*ref.row, key);
    if (!index_.count(key)) out.rows.push_back(ref);
  }
  return out;
}

}  // namespace app
