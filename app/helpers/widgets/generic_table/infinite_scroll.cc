/*
 * Feeds a grid page by page from a fetch function and goes on until the viewport is filled or the
 * source reports its last page. reset() starts from the top and next_page() continues after the
 * last row; both go through begin(), run() awaits the answer and finish() puts it into the grid.
 * fetching_ holds back further pages while one is under way, and generation_ lets stop() and
 * reset() make a running fetch's answer void. Nothing is fetched before start().
 */
#include "app/helpers/widgets/generic_table/infinite_scroll.h"

#include <glib.h>

#include <exception>

#include "app/helpers/widgets/generic_table/table_grid.h"

namespace app {

InfiniteScrollLoader::InfiniteScrollLoader(TableGrid& grid, TableFrameScheduler& frames)
    : grid_(grid), frames_(frames) {}

InfiniteScrollLoader::~InfiniteScrollLoader() {
  filter_connection_.disconnect();
  scroll_connection_.disconnect();
}

void InfiniteScrollLoader::start() {
  if (!source_ || started_) return;
  started_ = true;
  // Until the first answer arrives, an empty grid must not pass for an empty result.
  answered_ = false;
  filter_connection_ = grid_.signal_filter_event().connect([this] {
    if (source_ && source_->fetch_on_filter) reset();
  });
  if (auto* scroll = grid_.vertical_scroll()) {
    scroll_connection_ = scroll->signal_changed().connect([this] { on_scroll(); });
  }
  // Comes last because reset() does nothing until started_ is set.
  if (source_->fetch_on_start) reset();
}

void InfiniteScrollLoader::stop() {
  if (!started_) return;
  started_ = false;
  filter_connection_.disconnect();
  scroll_connection_.disconnect();
  // A fetch still running is not cancelled here; its answer no longer matches and finish() drops
  // it.
  ++generation_;
  set_fetching(false);
}

// Allowed during a fetch, unlike next_page(): the new generation replaces the running one.
void InfiniteScrollLoader::reset() {
  if (!started_ || !source_ || !source_->fetch) return;
  ++generation_;
  reached_end_ = false;
  if (auto* scroll = grid_.vertical_scroll()) scroll->jump_to(0);
  begin(TableFetchRequest{});
}

void InfiniteScrollLoader::next_page() {
  if (!started_ || !source_ || !source_->fetch || fetching_ || reached_end_) return;
  TableFetchRequest request;
  // With no rows the request stays without a last row and counts as a fetch from the top.
  if (grid_.row_count() > 0) request.last_row = grid_.row(grid_.row_count() - 1);
  begin(std::move(request));
}

void InfiniteScrollLoader::begin(TableFetchRequest request) {
  // Set before the source is called, so a scroll event raised from within it cannot start a second
  // page.
  set_fetching(true);
  Task<TableFetchPage> fetch;
  try {
    auto fetch_page = source_->fetch;  // copied: a rebuild may replace the source
    fetch = fetch_page(request);
  } catch (const std::exception& e) {
    g_warning("table page fetch failed: %s", e.what());
  }
  // Reached when the source threw before giving a task, and also when it returned an empty one;
  // both count as a failed load.
  if (!fetch.valid()) {
    finish(generation_, !request.last_row.has_value(), TableFetchPage{}, true);
    return;
  }
  scope_.spawn(run(this, generation_, std::move(request), std::move(fetch)));
}

void InfiniteScrollLoader::on_scroll() {
  if (!started_ || fetching_ || reached_end_) return;
  auto* scroll = grid_.vertical_scroll();
  auto position = scroll ? scroll->position() : std::nullopt;
  if (position && table_remaining_scroll(*position) <= kTableLoadMoreThreshold) next_page();
}

// Takes its arguments by value because they must live across the co_await. Exceptions end here as
// a failed page, so finish() is still reached and can clear fetching_.
Task<void> InfiniteScrollLoader::run(InfiniteScrollLoader* self, std::uint64_t generation,
                                     TableFetchRequest request, Task<TableFetchPage> fetch) {
  TableFetchPage page;
  bool failed = false;
  try {
    page = co_await std::move(fetch);
  } catch (const std::exception& e) {
    // The callers report their own failures; the grid only stops asking
    // until the next fetch from the top.
    g_warning("table page fetch failed: %s", e.what());
    page = TableFetchPage{};
    failed = true;
  } catch (...) {
    g_warning("table page fetch failed");
    page = TableFetchPage{};
    failed = true;
  }
  failed = failed || page.failed;
  self->finish(generation, !request.last_row.has_value(), std::move(page), failed);
}

void InfiniteScrollLoader::finish(std::uint64_t generation, bool from_top, TableFetchPage page, bool failed) {
  // An outdated answer must leave fetching_ alone too, as it may belong to a newer fetch.
  if (generation != generation_ || !started_) return;
  reached_end_ = page.is_last;
  answered_ = true;
  // Only a load from the top decides this; a failed further page leaves the rows and the earlier
  // result standing.
  if (from_top) failed_ = failed;
  // The old rows stay until the answer is here, so a refetch does not blank the grid while it
  // waits.
  if (from_top) grid_.remove_all_rows(false);
  grid_.append_rows(std::move(page.rows), true);
  set_fetching(false);
  if (!reached_end_) check_fill_after_frame();
}

void InfiniteScrollLoader::check_fill_after_frame() {
  // Waits a frame so the viewport is measured with the new rows laid out. If it is filled,
  // on_scroll() still checks whether the user is already near the end.
  frames_.after_frame([alive = life_.watch(), this] {
    if (alive.expired() || !started_ || fetching_ || reached_end_) return;
    if (table_viewport_needs_more_rows(grid_.vertical_scroll())) {
      next_page();
    } else {
      on_scroll();
    }
  });
}

void InfiniteScrollLoader::set_fetching(bool value) {
  // A reset during a fetch sets true again and emits nothing.
  if (fetching_ == value) return;
  fetching_ = value;
  fetching_changed_.emit();
}

}  // namespace app
