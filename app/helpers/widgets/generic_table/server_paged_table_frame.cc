#include "app/helpers/widgets/generic_table/server_paged_table_frame.h"

#include <algorithm>

#include "app/helpers/utils/validators/unicode_text.h"
#include "app/helpers/widgets/generic_table/table_grid.h"
#include "app/helpers/widgets/generic_table/table_paging.h"

namespace app {

std::string server_paged_counter_text(const TableGrid* grid, std::int64_t total,
                                      const std::function<bool(const TableRow&)>& counted) {
  std::size_t visible = 0;
  if (grid && grid->row_count() > 0) {
    const VerticalScroll* scroll = grid->vertical_scroll();
    visible = table_rows_in_view(grid->row_count(), scroll ? scroll->position() : std::nullopt,
                                 ServerPagedTableFrame::kRowHeight);
    if (counted) {
      std::size_t accepted = 0;
      for (std::size_t i = 0; i < visible; ++i) accepted += counted(grid->row(i)) ? 1 : 0;
      visible = accepted;
    }
  }
  return std::to_string(visible) + " / " + std::to_string(total);
}

ServerPagedTableFrame::ServerPagedTableFrame(ServerPagedTableHooks hooks, Clock& clock,
                                             TableFrameScheduler& frames)
    : hooks_(std::move(hooks)), clock_(clock), frames_(frames) {}

ServerPagedTableFrame::~ServerPagedTableFrame() {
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
  if (alive.expired()) co_return TableFetchPage{};
  if (failure) {
    // The pass ends here; the next filter event, write or reload starts anew.
    if (self->hooks_.fetch_failed) self->hooks_.fetch_failed(failure);
    TableFetchPage failed;
    failed.failed = true;
    co_return failed;
  }
  self->post([self] { self->update_counter(); });
  co_return page;
}

void ServerPagedTableFrame::grid_loaded(TableGrid& grid) {
  if (grid_ == &grid) return;
  grid_changed_.disconnect();
  scroll_changed_.disconnect();
  scroll_seen_ = nullptr;
  grid_ = &grid;
  // The body's scroll appears once it has been laid out: look again on
  // every change of the grid.
  grid_changed_ = grid.signal_changed().connect([this] {
    attach_scroll();
    update_counter();
    if (shown_before_) post([this] { reveal_new_row(); });
  });
  attach_scroll();
  update_counter();
}

void ServerPagedTableFrame::attach_scroll() {
  VerticalScroll* scroll = grid_ ? grid_->vertical_scroll() : nullptr;
  if (scroll == scroll_seen_) return;
  scroll_changed_.disconnect();
  scroll_seen_ = scroll;
  if (scroll) scroll_changed_ = scroll->signal_changed().connect([this] { update_counter(); });
}

void ServerPagedTableFrame::filter_changed(const std::string& text) {
  shown_before_.reset();  // the rows the search brings are not a saved one
  if (!hooks_.apply_search) return;
  filter_timer_ = clock_.start_timer(kFilterQuiet, [this, text, alive = life_.watch()] {
    if (alive.expired()) return;
    hooks_.apply_search(text::trim(text));
    if (grid_) grid_->post_filter_event();
  });
}

void ServerPagedTableFrame::metrics_changed() {
  metrics_timer_ = clock_.start_timer(kMetricsQuiet, [this, alive = life_.watch()] {
    if (alive.expired()) return;
    post([this] {
      update_counter();
      const bool more = hooks_.more_pages && hooks_.more_pages();
      fill_infinity_viewport_if_needed(more, grid_ ? grid_->vertical_scroll() : nullptr, grid_);
    });
  });
}

void ServerPagedTableFrame::update_step() {
  if (!grid_) return;
  if (hooks_.take_grid_reset && hooks_.take_grid_reset()) {
    shown_before_.emplace();
    for (std::size_t i = 0; i < grid_->row_count(); ++i) shown_before_->insert(row_key_of(grid_->row(i)));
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

void ServerPagedTableFrame::reveal_new_row() {
  if (!grid_ || !shown_before_ || grid_->row_count() == 0) return;
  VerticalScroll* scroll = grid_->vertical_scroll();
  const auto position = scroll ? scroll->position() : std::nullopt;
  if (!position) return;  // not laid out yet: the next change tries again
  std::optional<std::size_t> fresh;
  for (std::size_t i = 0; i < grid_->row_count() && !fresh; ++i) {
    if (!shown_before_->contains(row_key_of(grid_->row(i)))) fresh = i;
  }
  if (!fresh) return;  // the page that holds it may still come
  shown_before_.reset();
  if (position->max_extent <= 0) return;  // every row is in view
  // The rows' pitch as the view lays them (a row and its line).
  const double pitch = (position->max_extent + position->viewport) / static_cast<double>(grid_->row_count());
  const double top = static_cast<double>(*fresh) * pitch;
  if (top >= position->offset && top + pitch <= position->offset + position->viewport) return;
  // Set in the middle of the view where the range allows.
  const double wanted = top - (position->viewport - pitch) / 2;
  scroll->jump_to(std::clamp(wanted, 0.0, position->max_extent));
}

void ServerPagedTableFrame::appearance_changed() {
  post([this] { sync_rows(); });
}

void ServerPagedTableFrame::sync_rows() {
  if (!grid_) return;
  grid_->remove_all_rows(false);
  std::vector<TableRow> rows = hooks_.rows ? hooks_.rows() : std::vector<TableRow>{};
  if (rows.empty()) {
    grid_->notify_listeners();
  } else {
    grid_->append_rows(std::move(rows));
  }
  update_counter();
}

void ServerPagedTableFrame::update_counter() {
  const std::int64_t total = hooks_.total ? hooks_.total() : 0;
  set_counter(server_paged_counter_text(grid_, total, hooks_.counted));
}

void ServerPagedTableFrame::set_counter(std::string text) {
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
