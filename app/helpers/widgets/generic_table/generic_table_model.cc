/*
 * Decides what the table shows and when the caller is asked for more. update() takes a whole
 * parameter set, settles the columns and the memory of checked rows, picks the body and queues
 * further grid work through post(). A new grid goes through two frames: on_loaded runs after the
 * first, finish_mount() connects the grid's signals after the second, and queued syncs wait until
 * then. User actions change the grid first, then the memory, then the order, and reach the
 * caller's callback last. generation_ goes up at each load and unload, so a posted mount step of
 * an earlier grid does nothing.
 */
#include "app/helpers/widgets/generic_table/generic_table_model.h"

#include <glib.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <string_view>
#include <unordered_map>

namespace app {

namespace {

constexpr std::chrono::milliseconds kMetricsQuiet{200};

// Same rows in the same order with the same checked state and cells.
bool same_row_data(std::span<const TableRowRef> current, std::span<const TableRowRef> wanted) {
  if (current.size() != wanted.size()) return false;
  for (std::size_t i = 0; i < current.size(); ++i) {
    if (current[i].checked != wanted[i].checked) return false;
    // The checked state lives in the ref, apart from the row, so it is compared even for a shared
    // row object; only the cell comparison can be skipped.
    if (current[i].row == wanted[i].row) continue;
    if (!same_row_cells(*current[i].row, *wanted[i].row)) return false;
  }
  return true;
}

// Compares row keys only; cells and checked state may differ, and reorder_checked_rows() compares
// the checks itself. Keys are written only for rows that are not the same object, into two strings
// reused across the loop.
bool same_row_order(std::span<const TableRowRef> current, std::span<const TableRowRef> wanted) {
  if (current.size() != wanted.size()) return false;
  std::string a, b;
  for (std::size_t i = 0; i < current.size(); ++i) {
    if (current[i].row == wanted[i].row) continue;
    write_row_key(*current[i].row, a);
    write_row_key(*wanted[i].row, b);
    if (a != b) return false;
  }
  return true;
}

}  // namespace

// Marks a reorder as running until the scope ends, also when an exception leaves it. A listener
// that leads back into reorder_checked_rows() meanwhile returns at once.
struct GenericTableModel::ReorderGuard {
  explicit ReorderGuard(bool& flag) : flag_(flag) { flag_ = true; }
  ~ReorderGuard() { flag_ = false; }
  bool& flag_;
};

GenericTableModel::GenericTableModel(TableFrameScheduler& frames, Clock& clock, ColumnWidthStore* widths)
    : frames_(frames), clock_(clock), store_(widths), loader_(grid_, frames) {
  // The grid is given the address of columns_ only here, so sync_columns() must change that vector
  // in place. columns_ is declared before grid_ and therefore outlives it.
  grid_.set_columns(&columns_);
  fetching_changed_ = loader_.signal_fetching_changed().connect([this] { state_changed_.emit(); });
}

// These handlers capture this; they are cut off before the members they use are destroyed.
GenericTableModel::~GenericTableModel() {
  grid_changed_.disconnect();
  scroll_changed_.disconnect();
  fetching_changed_.disconnect();
}

// Runs a step after the current frame, or not at all if the model is gone by then: the steps
// capture this, and life_ is the last member, so it expires first.
void GenericTableModel::post(std::function<void()> step) {
  frames_.after_frame([alive = life_.watch(), step = std::move(step)] {
    if (!alive.expired()) step();
  });
}

bool GenericTableModel::shows_loading_more() const noexcept {
  return !server_fed() && params_.is_loading_more && body_ == TableBody::grid;
}

// Reads the current columns_, so update() must call sync_columns() before asking this.
bool GenericTableModel::checks_supported() const {
  if (params_.on_row_checked) return true;
  return std::any_of(columns_.begin(), columns_.end(), [](const TableColumn& c) { return c.row_check; });
}

bool GenericTableModel::cell_clickable(std::size_t column) const {
  if (!params_.on_active_cell_changed || column >= columns_.size()) return false;
  const std::string& field = columns_[column].field;
  return field != kTableCheckField && field != "action" && field != kTableDocumentsAction;
}

// An empty grid counts as not all checked, although 0 of 0 rows would match.
bool GenericTableModel::all_rows_checked() const noexcept {
  return grid_.row_count() > 0 && grid_.checked_count() == grid_.row_count();
}

std::optional<TableColor> GenericTableModel::cell_color(const TableCellContext& context) const {
  if (params_.cell_color) {
    if (auto color = params_.cell_color(context)) return color;
  }
  return context.column.background;
}

// The old values are read before the parameters are moved in, because the comparisons below need
// both builds. The order matters: columns decide whether checks are supported, the memory decides
// whether an empty list still has rows to show, and only then can the body be chosen.
void GenericTableModel::update(TableParams params) {
  const bool was_loading_more = params_.is_loading_more;
  const std::size_t old_count = params_.rows ? params_.rows->size() : 0;
  const bool rows_replaced = params.rows != params_.rows;
  const bool id_changed = params.table_id != params_.table_id;
  const auto old_token = params_.check_reset_token;
  const auto memory_before = memory_.version();
  const bool order_changed = params.checked_rows_first != params_.checked_rows_first;
  params_ = std::move(params);
  loader_.set_source(params_.infinite_scroll);

  sync_columns(id_changed);
  // Clearing comes before the new rows are taken, so checks arriving with this same build are not
  // wiped.
  if (params_.check_reset_token && params_.check_reset_token != old_token) memory_.clear();
  if (checks_supported()) {
    take_incoming_rows();
  } else {
    memory_.clear();
  }

  const bool was_loaded = loaded_;
  update_body();
  // The same rows may show differently when the memory changed with them.
  const bool display_changed = rows_replaced || order_changed || memory_.version() != memory_before;
  // A grid loaded by this very call was already filled by load_grid(), so only one that was
  // showing before needs a sync.
  if (was_loaded && loaded_) schedule_sync(!server_fed() && display_changed, false);

  const std::size_t new_count = params_.rows ? params_.rows->size() : 0;
  // A finished page or a changed row count may still leave the viewport unfilled, so it is
  // measured again. With on_load_more set, going from 20 to 40 rows schedules a check; an
  // identical build does not.
  if (params_.on_load_more && ((was_loading_more && !params_.is_loading_more) || new_count != old_count)) {
    schedule_fill_viewport();
  }
  state_changed_.emit();
}

void GenericTableModel::sync_columns(bool table_id_changed) {
  if (params_.columns.empty()) {
    const bool had = !columns_.empty();
    columns_.clear();
    if (had) columns_changed_.emit(true);
    return;
  }
  // A new table id counts as a new column set even with equal fields, because the stored widths
  // belong to the id.
  if (columns_.empty() || table_id_changed || !same_column_fields(columns_, params_.columns)) {
    columns_ = params_.columns;
    apply_first_column_inset(columns_);
    stored_widths_.clear();
    if (store_ && !params_.table_id.empty()) {
      try {
        stored_widths_ = apply_saved_column_widths(columns_, store_->get_column_widths(params_.table_id));
      } catch (const std::exception& e) {
        g_warning("stored column widths of %s not read: %s", params_.table_id.c_str(), e.what());
      }
    }
    // Forgetting the last saved widths makes the next save write, even if the new set happens to
    // have equal widths.
    last_saved_.reset();
    columns_changed_.emit(true);
    return;
  }
  // Same fields (a language switch, say): the user's widths stay.
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    const TableColumn& given = params_.columns[i];
    columns_[i].title = given.title;
    // A missing renderer or action keeps the one already in place; passing none under the same
    // fields does not remove it.
    if (!std::holds_alternative<std::monostate>(given.renderer)) columns_[i].renderer = given.renderer;
    if (given.on_action) columns_[i].on_action = given.on_action;
  }
  apply_first_column_inset(columns_);
  columns_changed_.emit(false);
}

// The refs point into the caller's list and hold only as long as that list does, which is why
// params_.rows is handed to the grid along with them.
std::vector<TableRowRef> GenericTableModel::incoming_refs() const {
  std::vector<TableRowRef> refs;
  if (!params_.rows || server_fed()) return refs;
  refs.reserve(params_.rows->size());
  for (const auto& row : *params_.rows) refs.push_back(TableRowRef{&row, row.checked});
  return refs;
}

void GenericTableModel::take_incoming_rows() {
  if (!params_.rows || server_fed()) return;
  // Taking the same rows again changes nothing unless the memory changed
  // since: a long list is not scanned twice for one build.
  if (taken_rows_.lock() == params_.rows && taken_version_ == memory_.version()) return;
  memory_.take_incoming(*params_.rows);
  // Held weakly, so the model does not keep an old list alive, and a new list at a freed address
  // is not mistaken for it.
  taken_rows_ = params_.rows;
  // Read after the take, which may itself change the version; an earlier reading would cause a
  // needless second scan.
  taken_version_ = memory_.version();
}

TableDisplayRows GenericTableModel::display_rows() {
  const bool checks = checks_supported();
  if (checks) take_incoming_rows();
  return memory_.rows_for_display(incoming_refs(), checks && params_.checked_rows_first);
}

void GenericTableModel::update_body() {
  TableBody body = TableBody::grid;
  if (!server_fed()) {
    // An empty list still gets the grid when checked rows come first and some are remembered: with
    // 0 incoming and 2 remembered rows the body is the grid, not the empty text.
    const bool no_rows = (!params_.rows || params_.rows->empty()) &&
                         (memory_.empty() || !params_.checked_rows_first || !checks_supported());
    if (no_rows) body = params_.is_loading ? TableBody::loading : TableBody::empty;
  }
  if (body != TableBody::grid && loaded_) unload_grid();
  body_ = body;
  if (body == TableBody::grid && !loaded_) load_grid();
}

// Fills the grid at once but mounts it two frames later. on_grid_changed() is not connected until
// then, so neither this filling nor changes made in on_loaded start a sync or a width save.
void GenericTableModel::load_grid() {
  loaded_ = true;
  mounted_ = false;
  const std::uint64_t generation = ++generation_;
  if (server_fed()) {
    // Server-fed grids start empty; the loader begins fetching in finish_mount().
    grid_.remove_all_rows(false);
  } else {
    grid_.replace_rows(display_rows(), params_.rows);
  }
  grid_.notify_listeners();
  post([this, generation] {
    if (generation != generation_) return;
    // Copied: the callback may rebuild the table and replace its callbacks.
    if (auto on_loaded = params_.on_loaded) on_loaded(grid_);
    post([this, generation] { finish_mount(generation); });
  });
}

// Leaves the rows in the grid, since the next load_grid() replaces them. Raising the generation
// drops mount steps still waiting for a frame, and pending syncs are dropped because a load starts
// from the current rows.
void GenericTableModel::unload_grid() {
  loaded_ = false;
  mounted_ = false;
  ++generation_;
  grid_changed_.disconnect();
  scroll_changed_.disconnect();
  loader_.stop();
  pending_rows_ = pending_reorder_ = false;
}

void GenericTableModel::finish_mount(std::uint64_t generation) {
  if (generation != generation_ || !loaded_) return;
  mounted_ = true;
  grid_changed_ = grid_.signal_changed().connect([this] { on_grid_changed(); });
  save_widths(true);
  // run_sync() leaves its flags set while the grid is not mounted. Passing false twice keeps them
  // and only queues another run.
  if (pending_rows_ || pending_reorder_) schedule_sync(false, false);
  if (auto* scroll = grid_.vertical_scroll()) {
    scroll_changed_ = scroll->signal_changed().connect([this] { on_scroll(); });
  }
  if (params_.on_load_more) schedule_fill_viewport();
  loader_.start();
  state_changed_.emit();
}

// Also runs for the model's own notifications. That settles by itself: unchanged widths are not
// written, and a reorder that finds the wanted order notifies nobody.
void GenericTableModel::on_grid_changed() {
  save_widths(false);
  if (checks_supported()) schedule_sync(false, true);
}

// Merges requests made before the next frame: a rows request followed by a reorder request gives
// one run that does both.
void GenericTableModel::schedule_sync(bool rows, bool reorder) {
  pending_rows_ = pending_rows_ || rows;
  pending_reorder_ = pending_reorder_ || reorder;
  if (sync_scheduled_) return;
  sync_scheduled_ = true;
  post([this] { run_sync(); });
}

void GenericTableModel::run_sync() {
  // Cleared before the work, like the pending flags below, so a request raised by a listener
  // during the run queues a new one instead of being lost.
  sync_scheduled_ = false;
  if (!loaded_) {
    pending_rows_ = pending_reorder_ = false;
    return;
  }
  if (!mounted_) return;  // mounting picks them up
  // Rows go first, because the reorder works on what the grid holds.
  if (pending_rows_) {
    pending_rows_ = false;
    sync_rows();
  }
  if (pending_reorder_) {
    pending_reorder_ = false;
    reorder_checked_rows();
  }
}

// Replaces nothing when a new list object carries the same cells and checks in the same order, so
// a plain rebuild does not disturb the grid or its listeners.
void GenericTableModel::sync_rows() {
  auto display = display_rows();
  if (same_row_data(grid_.rows(), display.rows)) return;
  grid_.replace_rows(std::move(display), params_.rows);
  grid_.notify_listeners();
}

void GenericTableModel::reorder_checked_rows() {
  if (!params_.checked_rows_first || !loaded_ || reorder_in_progress_ || !checks_supported()) return;
  if (grid_.row_count() <= 1 && memory_.empty()) return;
  const std::size_t incoming = params_.rows && !server_fed() ? params_.rows->size() : 0;
  // The incoming count is also 0 for a server-fed table, so a server-fed grid of two or more rows
  // keeps its order.
  if (incoming == 0 && grid_.row_count() >= 2) return;

  std::vector<TableRowRef> current(grid_.rows().begin(), grid_.rows().end());
  memory_.take_incoming(current);
  if (memory_.empty()) return;  // nothing moves to the top

  // Remembered rows already in the grid move as they are; only those the
  // grid does not hold come from the memory.
  std::unordered_map<std::string, std::size_t> position;
  position.reserve(current.size());
  std::vector<std::string> keys(current.size());
  for (std::size_t i = 0; i < current.size(); ++i) {
    write_row_key(*current[i].row, keys[i]);
    position.emplace(keys[i], i);
  }
  // Builds the remembered rows in memory order, then the rest in grid order. With A, B, C, D in
  // the grid and C, X remembered, the result is C, X, A, B, D, and X goes into extra.
  std::vector<TableRowRef> wanted;
  std::vector<std::shared_ptr<const TableRow>> extra;
  wanted.reserve(current.size() + memory_.size());
  for (const auto& entry : memory_.entries()) {
    auto found = position.find(entry.key);
    if (found != position.end()) {
      wanted.push_back(TableRowRef{current[found->second].row, true});
    } else {
      wanted.push_back(TableRowRef{entry.row.get(), true});
      // The refs are bare pointers; a row from the memory belongs to no list of the caller, so
      // shared ownership is passed to the grid with it.
      extra.push_back(entry.row);
    }
  }
  for (std::size_t i = 0; i < current.size(); ++i) {
    if (!memory_.contains(keys[i])) wanted.push_back(current[i]);
  }
  // Equal order means equal length, so one index serves both lists below. Returning when the
  // checks match too is what ends the cycle of change signal, sync and reorder.
  if (same_row_order(current, wanted)) {
    bool checks_differ = false;
    for (std::size_t i = 0; i < current.size() && !checks_differ; ++i) {
      checks_differ = current[i].checked != wanted[i].checked;
    }
    if (!checks_differ) return;
  }
  // Stays in force through notify_listeners(), not only through the reorder itself.
  ReorderGuard guard(reorder_in_progress_);
  grid_.reorder_rows(std::move(wanted), std::move(extra));
  grid_.notify_listeners();
}

// The memory and the order are brought up to date before the caller hears of the check, so a
// rebuild from its callback already works with the new memory. A row event without a row changes
// no memory but is still reported.
void GenericTableModel::handle_row_checked(const TableRowCheckEvent& event) {
  if (checks_supported()) {
    if (event.kind == TableRowCheckEvent::Kind::row) {
      if (event.row) {
        const std::string key = row_key_of(*event.row);
        if (event.checked) {
          memory_.remember(key, *event.row);
        } else {
          memory_.forget(key);
        }
      }
    } else if (event.checked) {
      std::string key;
      auto remember_all = [&](std::span<const TableRowRef> rows) {
        for (const auto& ref : rows) {
          write_row_key(*ref.row, key);
          memory_.remember(key, *ref.row);
        }
      };
      if (server_fed()) {
        std::vector<TableRowRef> shown(grid_.rows().begin(), grid_.rows().end());
        remember_all(shown);
      } else {
        // Takes the displayed rows rather than the caller's list, so remembered rows that the list
        // lacks are included.
        auto shown = display_rows();
        remember_all(shown.rows);
      }
    } else {
      // Unchecking all also forgets remembered rows that the grid does not show.
      memory_.clear();
    }
    reorder_checked_rows();
  }
  if (auto on_row_checked = params_.on_row_checked) on_row_checked(event);
}

void GenericTableModel::toggle_row_check(std::size_t row) {
  if (row >= grid_.row_count()) return;
  const bool checked = !grid_.row_checked(row);
  grid_.set_row_checked(row, checked);
  TableRowCheckEvent event;
  event.kind = TableRowCheckEvent::Kind::row;
  event.checked = checked;
  event.row = grid_.row(row);
  // The position before the row may move to the top in handle_row_checked().
  event.row_index = row;
  grid_.notify_listeners();
  handle_row_checked(event);
}

void GenericTableModel::set_all_checked(bool checked) {
  grid_.set_all_checked(checked);
  grid_.notify_listeners();
  TableRowCheckEvent event;
  event.kind = TableRowCheckEvent::Kind::all;
  event.checked = checked;
  handle_row_checked(event);
}

void GenericTableModel::activate_cell(std::size_t row, std::size_t column) {
  if (!params_.on_active_cell_changed) return;
  if (row >= grid_.row_count() || column >= columns_.size()) return;
  grid_.set_current_cell(TableCellPosition{row, column});
  TableActiveCellEvent event{row, column, columns_[column].field};
  // Copied: the callback may rebuild the table and replace its callbacks.
  auto callback = params_.on_active_cell_changed;
  // The model is used again after this call, which is why the callback must not destroy the table.
  callback(event);
  // Nothing stays marked, so the next click on the same cell reports again.
  grid_.set_current_cell(std::nullopt);
}

// A width below the minimum is raised to it: with a minimum of 80, a drag to 50 gives 80, and
// further dragging below 80 changes and stores nothing.
void GenericTableModel::resize_column(std::size_t column, double width) {
  if (column >= columns_.size()) return;
  TableColumn& target = columns_[column];
  const double wanted = std::max(width, target.min_width);
  if (wanted == target.width) return;
  target.width = wanted;
  save_widths(false);
}

void GenericTableModel::metrics_changed() {
  // A new change replaces the timer, so a burst leads to one check: with changes at 0, 100 and 150
  // ms it comes at about 350 ms.
  metrics_timer_ = clock_.start_timer(kMetricsQuiet, [alive = life_.watch(), this] {
    if (alive.expired()) return;
    schedule_fill_viewport();
  });
}

// The model does not remember having asked. Until a build sets is_loading_more or clears has_more,
// scrolling near the end asks again.
bool GenericTableModel::load_more_allowed() const {
  return params_.on_load_more && params_.has_more && !params_.is_loading && !params_.is_loading_more;
}

void GenericTableModel::on_scroll() {
  if (!load_more_allowed()) return;
  auto* scroll = grid_.vertical_scroll();
  auto position = scroll ? scroll->position() : std::nullopt;
  if (!position) return;
  if (table_remaining_scroll(*position) <= kTableLoadMoreThreshold) {
    auto callback = params_.on_load_more;
    callback();
  }
}

void GenericTableModel::schedule_fill_viewport() {
  post([this] { fill_viewport_if_needed(); });
}

// Asks for one page at most. The build that brings its rows schedules the next check, so pages
// follow one another until the viewport is full or has_more is false. Before mounting nothing is
// asked; finish_mount() schedules its own check.
void GenericTableModel::fill_viewport_if_needed() {
  if (!load_more_allowed() || !mounted_) return;
  if (table_viewport_needs_more_rows(grid_.vertical_scroll())) {
    auto callback = params_.on_load_more;
    callback();
  }
}

// Without force, equal widths are not written again, which matters because each grid change comes
// through here.
void GenericTableModel::save_widths(bool force) {
  if (!store_ || !loaded_ || params_.table_id.empty()) return;
  auto widths = column_widths_of(columns_);
  if (!force && last_saved_ && *last_saved_ == widths) return;
  last_saved_ = widths;
  try {
    store_->set_column_widths(params_.table_id, std::move(widths));
  } catch (const std::exception& e) {
    // An unopened store must not take the table down; the widths are
    // written again at the next change.
    g_warning("column widths of %s not stored: %s", params_.table_id.c_str(), e.what());
    last_saved_.reset();
  }
}

}  // namespace app
