// The generic table without its display: everything GenericTable decides,
// so it can be tested without a screen. The widget renders it and forwards
// the user's actions.
//
// The caller owns rows, selection and paging and passes them in at every
// build (update()); the model mirrors them into the grid and reports user
// actions back through the callbacks. It keeps the memory of checked rows
// (optionally shown first), the column list with its stored widths, and asks
// for further pages as the body scrolls near its end or is not filled.
#pragma once

#include <sigc++/connection.h>
#include <sigc++/signal.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/core/async/clock.h"
#include "app/helpers/widgets/generic_table/checked_rows_memory.h"
#include "app/helpers/widgets/generic_table/column_widths.h"
#include "app/helpers/widgets/generic_table/infinite_scroll.h"
#include "app/helpers/widgets/generic_table/table_column.h"
#include "app/helpers/widgets/generic_table/table_frames.h"
#include "app/helpers/widgets/generic_table/table_grid.h"

namespace app {

// What the caller decides at each build.
struct TableParams {
  std::string table_id;  // the stored widths are kept under it
  std::vector<TableColumn> columns;
  // Replaced rows are a new list object; the same object means unchanged
  // rows. Ignored in server-fed mode.
  std::shared_ptr<const std::vector<TableRow>> rows;
  bool is_loading = false;  // loading the first data
  // The last load of the data failed: with no rows the table shows the
  // failure and a retry (the refresh), never the empty text. Server-fed
  // tables know it from their own fetch.
  bool load_failed = false;
  bool is_busy = false;  // working on the rows
  bool has_more = false;
  bool is_loading_more = false;
  // Asks for the next page; without it the table does no paging of its own.
  std::function<void()> on_load_more;
  std::function<void(TableGrid&)> on_loaded;
  std::function<void(const TableRowCheckEvent&)> on_row_checked;
  // A click on a cell; its presence also gives clickable cells the hand cursor.
  std::function<void(const TableActiveCellEvent&)> on_active_cell_changed;
  TableCellColor cell_color;
  // Server-fed mode: the grid fetches its rows itself.
  std::optional<InfiniteScrollSource> infinite_scroll;
  // A new value (set, and different from the previous build's) drops every
  // remembered check.
  std::optional<std::int64_t> check_reset_token;
  bool checked_rows_first = false;
};

enum class TableBody { loading, empty, grid };

class GenericTableModel {
 public:
  // `widths` may be null (nothing is stored).
  GenericTableModel(TableFrameScheduler& frames, Clock& clock, ColumnWidthStore* widths);
  ~GenericTableModel();
  GenericTableModel(const GenericTableModel&) = delete;
  GenericTableModel& operator=(const GenericTableModel&) = delete;

  void update(TableParams params);
  const TableParams& params() const noexcept { return params_; }

  TableBody body() const noexcept { return body_; }
  bool server_fed() const noexcept { return params_.infinite_scroll.has_value(); }
  // The small progress indicator in the filter field.
  bool shows_progress() const noexcept { return params_.is_loading || params_.is_busy; }
  // The card over the grid while a further page loads (not server-fed).
  bool shows_loading_more() const noexcept;
  // Server-fed: a page is being fetched.
  bool fetching() const noexcept { return loader_.fetching(); }
  // Server-fed and answered with no rows: the grid shows the empty text.
  bool shows_server_empty() const noexcept {
    return server_fed() && loader_.answered() && !loader_.fetching() && grid_.row_count() == 0 &&
           !loader_.failed();
  }
  // The data could not be loaded and no rows show: the failure and a retry
  // instead of the empty text.
  bool shows_failed() const noexcept {
    if (server_fed()) return loader_.failed() && !loader_.fetching() && grid_.row_count() == 0;
    return body_ == TableBody::empty && params_.load_failed;
  }
  // Server-fed: fetches the rows again from the top.
  void retry_fetch() { loader_.retry(); }
  bool grid_loaded() const noexcept { return loaded_; }
  bool grid_mounted() const noexcept { return mounted_; }

  bool checks_supported() const;
  // Clicks are reported and the cell shows the hand cursor.
  bool cell_clickable(std::size_t column) const;

  const std::vector<TableColumn>& columns() const noexcept { return columns_; }
  // The column took its width from the stored widths when the column set
  // was taken: the user's width, applied as it is.
  bool has_stored_width(std::size_t column) const {
    return column < columns_.size() && stored_widths_.count(columns_[column].field) > 0;
  }
  TableGrid& grid() noexcept { return grid_; }
  const TableGrid& grid() const noexcept { return grid_; }
  const CheckedRowsMemory& checked_rows() const noexcept { return memory_; }
  // The state of the header's check-all box.
  bool all_rows_checked() const noexcept;
  std::optional<TableColor> cell_color(const TableCellContext& context) const;

  // The user's actions.
  void toggle_row_check(std::size_t row);
  void set_all_checked(bool checked);
  void activate_cell(std::size_t row, std::size_t column);
  void resize_column(std::size_t column, double width);
  // The body's size changed; the viewport is checked after 200 ms of quiet.
  void metrics_changed();

  // Body, progress, loading-more or fetching changed.
  sigc::signal<void()>& signal_state_changed() { return state_changed_; }
  // true: a new set of columns; false: titles or renderers changed.
  sigc::signal<void(bool)>& signal_columns_changed() { return columns_changed_; }

 private:
  struct ReorderGuard;

  void sync_columns(bool table_id_changed);
  std::vector<TableRowRef> incoming_refs() const;
  void take_incoming_rows();
  TableDisplayRows display_rows();
  void update_body();
  void load_grid();
  void unload_grid();
  void finish_mount(std::uint64_t generation);
  void on_grid_changed();
  void schedule_sync(bool rows, bool reorder);
  void run_sync();
  void sync_rows();
  void reorder_checked_rows();
  void handle_row_checked(const TableRowCheckEvent& event);
  bool load_more_allowed() const;
  void on_scroll();
  void schedule_fill_viewport();
  void fill_viewport_if_needed();
  void save_widths(bool force);
  void post(std::function<void()> step);

  TableFrameScheduler& frames_;
  Clock& clock_;
  ColumnWidthStore* store_;
  TableParams params_;
  std::vector<TableColumn> columns_;
  std::set<std::string> stored_widths_;
  TableGrid grid_;
  CheckedRowsMemory memory_;
  InfiniteScrollLoader loader_;
  TableBody body_ = TableBody::empty;
  bool loaded_ = false;
  bool mounted_ = false;
  std::uint64_t generation_ = 0;  // of the grid handle: post-frame steps of an older one do nothing
  bool sync_scheduled_ = false;
  bool pending_rows_ = false;
  bool pending_reorder_ = false;
  bool reorder_in_progress_ = false;
  std::weak_ptr<const std::vector<TableRow>>
      taken_rows_;  // the rows the memory last took, at its version then
  std::uint64_t taken_version_ = 0;
  std::optional<std::map<std::string, double>> last_saved_;
  sigc::connection grid_changed_;
  sigc::connection scroll_changed_;
  sigc::connection fetching_changed_;
  std::unique_ptr<TimerHandle> metrics_timer_;
  sigc::signal<void()> state_changed_;
  sigc::signal<void(bool)> columns_changed_;
  TableLifeToken life_;
};

}  // namespace app
