/*
 * Connects a server-paged table's hooks to its grid and keeps the row counter current. Page
 * requests go through a coroutine that calls the fetch hook and turns an exception into a failed
 * page. Filter and size changes wait in timers, and work that must follow layout is posted after
 * the frame. Deferred steps hold a weak token from the frame and check it before touching members.
 * Counter updates meet in one setter, which signals only real changes.
 */
#include "app/helpers/widgets/generic_table/server_paged_table_frame.h"

#include "app/helpers/utils/validators/unicode_text.h"
#include "app/helpers/widgets/generic_table/table_grid.h"
#include "app/helpers/widgets/generic_table/table_paging.h"

namespace app {

std::string server_paged_counter_text(const TableGrid* grid, std::int64_t total, bool loaded) {
  std::size_t visible = 0;
  if (loaded) {
    visible = grid ? grid->row_count() : 0;
  } else if (grid && grid->row_count() > 0) {
    const VerticalScroll* scroll = grid->vertical_scroll();
    // Without a scroll or a known position, an empty position is passed and the helper decides
    // what counts as in view.
    visible = table_rows_in_view(grid->row_count(), scroll ? scroll->position() : std::nullopt,
                                 ServerPagedTableFrame::kRowHeight);
  }
  return std::to_string(visible) + " / " + std::to_string(total);
}

ServerPagedTableFrame::ServerPagedTableFrame(ServerPagedTableHooks hooks, Clock& clock,
                                             TableFrameScheduler& frames)
    : hooks_(std::move(hooks)), clock_(clock), frames_(frames) {}

ServerPagedTableFrame::~ServerPagedTableFrame() {
  // The grid and its scroll are not owned here, and their handlers capture this frame, so the
  // connections must be cut before the members go.
  scroll_changed_.disconnect();
  grid_changed_.disconnect();
  filter_timer_.reset();
  metrics_timer_.reset();
}

InfiniteScrollSource ServerPagedTableFrame::source() {
  InfiniteScrollSource source;
  source.fetch = [this, alive = life_.watch()](TableFetchRequest request) {
    return run_fetch(this, alive, std::move(request));
  };
  source.fetch_on_start = true;
  source.fetch_on_filter = true;
  return source;
}

Task<TableFetchPage> ServerPagedTableFrame::run_fetch(ServerPagedTableFrame* self, std::weak_ptr<int> alive,
                                                      TableFetchRequest request) {
  // The token is tested before self is used, since the source may be called after the frame has
  // gone. The default page is an empty last one, so paging ends there.
  if (alive.expired() || !self->hooks_.fetch) co_return TableFetchPage{};
  const bool reset = !request.last_row.has_value();
  TableFetchPage page;
  std::exception_ptr failure;
  try {
    auto fetch = self->hooks_.fetch(reset);
    page = co_await std::move(fetch);
  } catch (...) {
    failure = std::current_exception();
  }
  // The frame may have died during the await. This check precedes both the failure hook and the
  // counter, which go through self.
  if (alive.expired()) co_return TableFetchPage{};
  if (failure) {
    // The pass ends here; the next filter event, write or reload starts anew.
    if (self->hooks_.fetch_failed) self->hooks_.fetch_failed(failure);
    TableFetchPage failed;
    failed.failed = true;
    co_return failed;
  }
  // The counter waits for after the frame because this page has yet to be handed back, so the grid
  // cannot hold its rows now.
  self->post([self] { self->update_counter(); });
  co_return page;
}

void ServerPagedTableFrame::grid_loaded(TableGrid& grid) {
  if (grid_ == &grid) return;
  grid_changed_.disconnect();
  scroll_changed_.disconnect();
  // Forgetting the old scroll makes attach_scroll treat the new grid's scroll as unseen.
  scroll_seen_ = nullptr;
  grid_ = &grid;
  // The body's scroll appears once it has been laid out: look again on
  // every change of the grid.
  grid_changed_ = grid.signal_changed().connect([this] {
    attach_scroll();
    update_counter();
  });
  attach_scroll();
  update_counter();
}

void ServerPagedTableFrame::attach_scroll() {
  VerticalScroll* scroll = grid_ ? grid_->vertical_scroll() : nullptr;
  // Runs on every grid change, so an unchanged scroll keeps its one connection.
  if (scroll == scroll_seen_) return;
  scroll_changed_.disconnect();
  scroll_seen_ = scroll;
  if (scroll) scroll_changed_ = scroll->signal_changed().connect([this] { update_counter(); });
}

void ServerPagedTableFrame::filter_changed(const std::string& text) {
  if (!hooks_.apply_search) return;
  const std::string search = hooks_.trim_search ? text::trim(text) : text;
  if (hooks_.search_at_once) hooks_.apply_search(search);
  // Each keystroke replaces the timer: with keys at 0 and 200 ms, the step runs at about 520 ms
  // with the latest text.
  filter_timer_ = clock_.start_timer(kFilterQuiet, [this, search, alive = life_.watch()] {
    if (alive.expired()) return;
    if (!hooks_.search_at_once) hooks_.apply_search(search);
    // Posted after the search has been applied, so the fetch it triggers already works with the
    // new text.
    if (grid_) grid_->post_filter_event();
  });
}

void ServerPagedTableFrame::metrics_changed() {
  metrics_timer_ = clock_.start_timer(kMetricsQuiet, [this, alive = life_.watch()] {
    if (alive.expired()) return;
    // After the quiet time the work still waits for a frame, so that the view is measured in its
    // new size.
    post([this] {
      update_counter();
      const bool more = hooks_.more_pages && hooks_.more_pages();
      fill_infinity_viewport_if_needed(more, grid_ ? grid_->vertical_scroll() : nullptr, grid_);
    });
  });
}

void ServerPagedTableFrame::update_step() {
  if (!grid_) return;
  // Asking a take hook clears its request, hence the grid check first. A reset returns before the
  // row-sync request is taken, which leaves that one set for a later step.
  if (hooks_.take_grid_reset && hooks_.take_grid_reset()) {
    grid_->post_filter_event();
    return;
  }
  const bool row_sync = hooks_.take_row_sync && hooks_.take_row_sync();
  if (hooks_.update_in_place) {
    hooks_.update_in_place(*grid_, row_sync);
    update_counter();
  } else if (row_sync) {
    sync_rows();
  }
}

void ServerPagedTableFrame::appearance_changed() {
  post([this] { sync_rows(); });
}

void ServerPagedTableFrame::sync_rows() {
  if (!grid_) return;
  grid_->remove_all_rows(false);
  std::vector<TableRow> rows = hooks_.rows ? hooks_.rows() : std::vector<TableRow>{};
  // With nothing to append, listeners are told explicitly that the grid is now empty.
  if (rows.empty()) {
    grid_->notify_listeners();
  } else {
    grid_->append_rows(std::move(rows));
  }
  update_counter();
}

void ServerPagedTableFrame::update_counter() {
  const std::int64_t total = hooks_.total ? hooks_.total() : 0;
  set_counter(server_paged_counter_text(grid_, total, hooks_.count_loaded));
}

void ServerPagedTableFrame::set_counter(std::string text) {
  // Scrolling within the same row yields the same text, so it raises no signal.
  if (text == counter_) return;
  counter_ = std::move(text);
  counter_changed_.emit();
}

void ServerPagedTableFrame::post(std::function<void()> step) {
  frames_.after_frame([alive = life_.watch(), step = std::move(step)] {
    if (!alive.expired()) step();
  });
}

}  // namespace app
