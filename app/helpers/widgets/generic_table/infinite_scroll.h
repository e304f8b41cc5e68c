// The server-fed mode of the generic table: the grid fetches its rows page
// by page from the caller's source instead of taking them from the caller.
//
// It fetches the first page when the grid is first shown and again, from the
// top, on every filter event of the grid; it fetches the next page (after the
// last loaded row) when the body is scrolled near its end and, after a page
// that is not the last, as long as the rows do not fill the body. A fetch
// from the top supersedes a running fetch: the older answer is dropped.
#pragma once

#include <sigc++/connection.h>
#include <sigc++/signal.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "app/core/async/task.h"
#include "app/core/async/ui_scope.h"
#include "app/helpers/widgets/generic_table/table_frames.h"
#include "app/helpers/widgets/generic_table/table_row.h"

namespace app {

class TableGrid;

struct TableFetchRequest {
  std::optional<TableRow> last_row;  // none: from the first page
};

struct TableFetchPage {
  std::vector<TableRow> rows;
  bool is_last = true;
  // The source could not read the page (and reported it itself): a fetch
  // from the top that fails leaves the table in its failed state.
  bool failed = false;
};

struct InfiniteScrollSource {
  // Not a capturing coroutine lambda: bind a member or free coroutine.
  std::function<Task<TableFetchPage>(TableFetchRequest)> fetch;
  bool fetch_on_start = true;
  bool fetch_on_filter = true;
};

class InfiniteScrollLoader {
 public:
  InfiniteScrollLoader(TableGrid& grid, TableFrameScheduler& frames);
  ~InfiniteScrollLoader();
  InfiniteScrollLoader(const InfiniteScrollLoader&) = delete;
  InfiniteScrollLoader& operator=(const InfiniteScrollLoader&) = delete;

  // The source of the current build (its fetch may change between builds).
  void set_source(std::optional<InfiniteScrollSource> source) { source_ = std::move(source); }
  bool active() const noexcept { return source_.has_value(); }

  // The grid is shown and laid out: listen to it and fetch the first page.
  void start();
  // The grid is gone: stop listening; running answers are dropped.
  void stop();

  bool fetching() const noexcept { return fetching_; }
  bool reached_end() const noexcept { return reached_end_; }
  // A page has come since the grid was shown.
  bool answered() const noexcept { return answered_; }
  // The last fetch from the top failed (the rows are gone until a retry).
  bool failed() const noexcept { return failed_; }
  // Fetches again from the top.
  void retry() { reset(); }
  sigc::signal<void()>& signal_fetching_changed() { return fetching_changed_; }

 private:
  void reset();
  void next_page();
  void begin(TableFetchRequest request);
  void on_scroll();
  void check_fill_after_frame();
  static Task<void> run(InfiniteScrollLoader* self, std::uint64_t generation, TableFetchRequest request,
                        Task<TableFetchPage> fetch);
  void finish(std::uint64_t generation, bool from_top, TableFetchPage page, bool failed);
  void set_fetching(bool value);

  TableGrid& grid_;
  TableFrameScheduler& frames_;
  std::optional<InfiniteScrollSource> source_;
  std::uint64_t generation_ = 0;
  bool started_ = false;
  bool fetching_ = false;
  bool reached_end_ = false;
  bool answered_ = false;
  bool failed_ = false;
  sigc::signal<void()> fetching_changed_;
  sigc::connection filter_connection_;
  sigc::connection scroll_connection_;
  TableLifeToken life_;
  UiScope scope_;  // last: dies first
};

}  // namespace app
