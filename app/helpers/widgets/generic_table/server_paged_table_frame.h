// The frame of the administrators' server-paged tables, without a display.
//
// A table box whose rows are paged from the server (organisations, units,
// users, tariff plans, promo codes...) keeps one ServerPagedTableFrame next
// to its GenericTable and wires it as follows:
//
//   ServerPagedTableHooks hooks;
//   hooks.fetch = ...;            // one page of mapped rows; reset = from page 1
//   hooks.rows = ...;             // the controller's current rows, mapped
//   hooks.total = ...;            // the server's count of matching rows
//   hooks.more_pages = ...;       // page < total pages
//   hooks.take_grid_reset = ...;  // consume the controller's one-shot requests
//   hooks.take_row_sync = ...;
//   hooks.apply_search = ...;     // the filter text (trimmed), after 320 ms quiet
//   hooks.fetch_failed = ...;     // show the error with the member's fallback key
//   frame_ = std::make_unique<ServerPagedTableFrame>(std::move(hooks), clock, frames);
//   params.infinite_scroll = frame_->source();
//   params.on_loaded = [this](TableGrid& g) { frame_->grid_loaded(g); };
//   params.on_filter_changed = [this](const std::string& t) { frame_->filter_changed(t); };
//
// and calls update_step() whenever its screen rebuilds the table region,
// metrics_changed() when its size changes and appearance_changed() after a
// theme or language change. The counter ("visible / total") is published
// through counter_text() and signal_counter_changed().
//
// Everything runs on the UI thread; every deferred step (timer, after-frame
// work, a page answer) does nothing once the frame is gone.
#pragma once

#include <sigc++/connection.h>
#include <sigc++/signal.h>

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/async/clock.h"
#include "app/core/async/task.h"
#include "app/helpers/widgets/generic_table/infinite_scroll.h"
#include "app/helpers/widgets/generic_table/table_frames.h"
#include "app/helpers/widgets/generic_table/table_row.h"

namespace app {

class TableGrid;

struct ServerPagedTableHooks {
  // One page of rows, already mapped; `reset` asks for page 1 again. Its
  // failure is caught by the frame (fetch_failed, then an empty last page).
  std::function<Task<TableFetchPage>(bool reset)> fetch;
  std::function<std::vector<TableRow>()> rows;
  std::function<std::int64_t()> total;
  std::function<bool()> more_pages;
  // Each answers whether the request was set, and clears it.
  std::function<bool()> take_grid_reset;
  std::function<bool()> take_row_sync;
  // The filter text once typing has paused; the frame then makes the grid
  // fetch from page 1. None: the filter is not the frame's.
  std::function<void(std::string)> apply_search;
  // The text is trimmed before it is applied; off: passed as typed.
  bool trim_search = true;
  // The text is applied at every keystroke (the rows start over at once);
  // the pause then only makes the grid fetch.
  bool search_at_once = false;
  // The counter counts the loaded rows instead of the rows in view.
  bool count_loaded = false;
  std::function<void(std::exception_ptr)> fetch_failed;
  // For tables that keep rows of their own between the controller's rows
  // (rows unfolded under a row): every update step that is not a grid reset
  // ends here instead of the row sync, told whether one was requested.
  std::function<void(TableGrid&, bool row_sync)> update_in_place;
};

class ServerPagedTableFrame {
 public:
  static constexpr Clock::Duration kFilterQuiet = std::chrono::milliseconds(320);
  static constexpr Clock::Duration kMetricsQuiet = std::chrono::milliseconds(200);
  static constexpr double kRowHeight = 48;

  ServerPagedTableFrame(ServerPagedTableHooks hooks, Clock& clock, TableFrameScheduler& frames);
  ~ServerPagedTableFrame();
  ServerPagedTableFrame(const ServerPagedTableFrame&) = delete;
  ServerPagedTableFrame& operator=(const ServerPagedTableFrame&) = delete;

  // The infinite-scroll source for GenericTable: fetch on start and after
  // every filter event, never on sorting.
  InfiniteScrollSource source();

  void grid_loaded(TableGrid& grid);
  bool loaded() const noexcept { return grid_ != nullptr; }
  // Every keystroke of the filter field, untrimmed.
  void filter_changed(const std::string& text);
  void metrics_changed();
  // The screen rebuilt the table region: a grid-reset request wins (the
  // grid fetches page 1); otherwise a row-sync request copies the rows.
  // Before the grid has loaded both requests stay set.
  void update_step();
  // Theme or language changed: the rows are copied again after the frame,
  // so that renderers pick up the new colours and texts.
  void appearance_changed();
  // Copies the controller's rows into the grid and recomputes the counter.
  void sync_rows();
  void update_counter();

  const std::string& counter_text() const noexcept { return counter_; }
  sigc::signal<void()>& signal_counter_changed() { return counter_changed_; }

 private:
  static Task<TableFetchPage> run_fetch(ServerPagedTableFrame* self, std::weak_ptr<int> alive,
                                        TableFetchRequest request);
  void attach_scroll();
  void post(std::function<void()> step);
  void set_counter(std::string text);

  ServerPagedTableHooks hooks_;
  Clock& clock_;
  TableFrameScheduler& frames_;
  TableGrid* grid_ = nullptr;
  const void* scroll_seen_ = nullptr;
  std::string counter_ = "0 / 0";
  sigc::signal<void()> counter_changed_;
  sigc::connection scroll_changed_;
  sigc::connection grid_changed_;
  std::unique_ptr<TimerHandle> filter_timer_;
  std::unique_ptr<TimerHandle> metrics_timer_;
  TableLifeToken life_;
};

// "visible / total": the rows up to the bottom of the view, as the frame
// counts them; with `loaded`, every row the grid holds.
std::string server_paged_counter_text(const TableGrid* grid, std::int64_t total, bool loaded = false);

}  // namespace app
