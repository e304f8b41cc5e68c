// The grid handle: the rows the table currently shows, with their checked
// state, the columns, the current cell and the body's vertical scroll. The
// table hands it to its caller when the grid is loaded; callers of
// server-fed tables add and remove rows through it and post its filter event.
//
// Changes made without notification are only shown after the next
// notify_listeners().
#pragma once

#include <sigc++/signal.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "app/helpers/widgets/generic_table/checked_rows_memory.h"
#include "app/helpers/widgets/generic_table/table_column.h"
#include "app/helpers/widgets/generic_table/table_paging.h"

namespace app {

struct TableCellPosition {
  std::size_t row = 0;
  std::size_t column = 0;
};

// What changed since the last notification: the rows were replaced in a way
// other than appending, and/or rows were appended.
struct TableRowsChange {
  bool reset = false;
  bool appended = false;
};

class TableGrid {
 public:
  TableGrid() = default;
  TableGrid(const TableGrid&) = delete;
  TableGrid& operator=(const TableGrid&) = delete;

  std::size_t row_count() const noexcept { return rows_.size(); }
  const TableRow& row(std::size_t index) const { return *rows_.at(index).row; }
  bool row_checked(std::size_t index) const { return rows_.at(index).checked; }
  std::span<const TableRowRef> rows() const noexcept { return rows_; }
  std::size_t checked_count() const noexcept { return checked_count_; }

  const std::vector<TableColumn>& columns() const { return *columns_; }
  std::optional<TableCellPosition> current_cell() const noexcept { return current_cell_; }
  // Nothing until the table's body has been laid out once.
  VerticalScroll* vertical_scroll() const noexcept { return scroll_; }

  void remove_all_rows(bool notify = true);
  void append_rows(std::vector<TableRow> rows, bool notify = true);
  void notify_listeners();
  // The set-column-filter event: an infinite-scroll grid fetches again from
  // the first page.
  void post_filter_event() { filter_event_.emit(); }

  // Every notification: after the table's view has taken the change.
  sigc::signal<void()>& signal_changed() { return changed_; }

  // The table's side.
  // Replaces all rows without notification. `source` keeps the rows alive.
  void replace_rows(TableDisplayRows rows, std::shared_ptr<const void> source);
  // A new order of the rows without notification; `extra` owns the rows
  // that were not shown before.
  void reorder_rows(std::vector<TableRowRef> rows, std::vector<std::shared_ptr<const TableRow>> extra);
  void set_row_checked(std::size_t index, bool checked);
  void set_all_checked(bool checked);
  void set_current_cell(std::optional<TableCellPosition> cell) { current_cell_ = cell; }
  void set_columns(const std::vector<TableColumn>* columns) { columns_ = columns; }
  void set_vertical_scroll(VerticalScroll* scroll) { scroll_ = scroll; }
  sigc::signal<void(const TableRowsChange&)>& signal_rows_changed() { return rows_changed_; }
  sigc::signal<void()>& signal_filter_event() { return filter_event_; }

 private:
  void recount();

  std::vector<TableRowRef> rows_;
  std::vector<std::shared_ptr<const void>> keep_;  // owners of the rows pointed to
  std::size_t checked_count_ = 0;
  TableRowsChange pending_;
  const std::vector<TableColumn>* columns_ = &no_columns_;
  std::vector<TableColumn> no_columns_;
  std::optional<TableCellPosition> current_cell_;
  VerticalScroll* scroll_ = nullptr;
  sigc::signal<void(const TableRowsChange&)> rows_changed_;
  sigc::signal<void()> changed_;
  sigc::signal<void()> filter_event_;
};

}  // namespace app
