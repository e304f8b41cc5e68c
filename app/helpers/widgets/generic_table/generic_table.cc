/*
 * Builds the table widget around a model: a toolbar with filter and refresh, and a stack that
 * shows a loading page, an empty page or the grid. Data flows in through update(), which stores
 * the texts and callbacks and then passes the rest to the model. The model's signals lead back to
 * apply_state(), which derives the visible state from the model and the refreshing_ flag. Work the
 * model puts off runs through Frames, after a paint or at idle. Clicks on refresh and retry end in
 * the caller's refresh task or in the model's own fetch.
 */
#include "app/helpers/widgets/generic_table/generic_table.h"

#include <glibmm/main.h>

#include <algorithm>
#include <exception>
#include <vector>

#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/widgets/generic_table/local_storage_column_widths.h"
#include "app/helpers/widgets/generic_table/table_guard.h"
#include "app/helpers/widgets/generic_table/table_style.h"
#include "app/helpers/widgets/generic_table/table_text_column.h"
#include "app/helpers/widgets/one_line_entry.h"
#include "app/helpers/widgets/plain_glyphs.h"

namespace app {

// A null title_key gives an empty title. The title is translated once, here, so columns have to be
// built again to follow a language change.
TableColumn table_text_column(std::string field, const char* title_key, double width, double min_width) {
  TableColumn c;
  c.field = std::move(field);
  c.title = title_key ? tr(TrKey(title_key)) : std::string();
  c.width = width;
  c.min_width = min_width;
  c.read_only = true;
  return c;
}

// Runs the model's deferred steps after the frame that is being prepared has
// been painted; without a frame clock (not shown yet) at the next idle turn.
class GenericTable::Frames : public TableFrameScheduler {
 public:
  explicit Frames(Gtk::Widget& widget) : widget_(widget) {
    // A hidden widget gets no frames: waiting steps move to the idle path.
    unmap_ = widget_.signal_unmap().connect([this] {
      if (!clock_) return;
      // The handler on the old clock must go before arm(), which returns at once while clock_ is
      // set.
      disarm();
      if (!queue_.empty()) arm();
    });
  }
  // Steps still queued are dropped without being run, and no callback can reach this object
  // afterwards.
  ~Frames() override {
    unmap_.disconnect();
    disarm();
  }
  Frames(const Frames&) = delete;
  Frames& operator=(const Frames&) = delete;

  void after_frame(std::function<void()> step) override {
    queue_.push_back(std::move(step));
    arm();
  }

 private:
  // At most one wait is pending, on the clock or on idle. Further steps just join the queue and
  // run in the same turn.
  void arm() {
    if (clock_ || idle_.connected()) return;
    GdkFrameClock* clock = widget_.get_mapped() ? gtk_widget_get_frame_clock(widget_.gobj()) : nullptr;
    if (clock) {
      // The reference keeps the clock alive until disarm() has removed the handler, even if the
      // widget loses its clock in between.
      clock_ = GDK_FRAME_CLOCK(g_object_ref(clock));
      handler_ = g_signal_connect(clock_, "after-paint", G_CALLBACK(&Frames::on_after_paint), this);
      // An idle clock paints no frame by itself; without the request the step could wait until
      // something else causes a redraw.
      gdk_frame_clock_request_phase(clock_, GDK_FRAME_CLOCK_PHASE_AFTER_PAINT);
    } else {
      idle_ = Glib::signal_idle().connect([this] {
        run();
        return false;
      });
    }
  }

  void disarm() {
    idle_.disconnect();
    if (clock_) {
      g_signal_handler_disconnect(clock_, handler_);
      g_object_unref(clock_);
      clock_ = nullptr;
      handler_ = 0;
    }
  }

  static void on_after_paint(GdkFrameClock*, gpointer self) { static_cast<Frames*>(self)->run(); }

  void run() {
    // Disarming first, and taking the queue out before the loop, lets a step call after_frame()
    // again: the new step lands in the empty queue and waits for a turn of its own instead of
    // extending this loop.
    disarm();
    auto steps = std::move(queue_);
    queue_.clear();
    for (auto& step : steps) run_guarded("table step", step);
  }

  Gtk::Widget& widget_;
  std::vector<std::function<void()>> queue_;
  GdkFrameClock* clock_ = nullptr;
  gulong handler_ = 0;
  sigc::connection idle_;
  sigc::connection unmap_;
};

GenericTable::GenericTable(LocalStorage& storage, Clock& clock)
    : GenericTable(std::make_unique<LocalStorageColumnWidths>(storage), nullptr, clock) {}

GenericTable::GenericTable(ColumnWidthStore* widths, Clock& clock) : GenericTable(nullptr, widths, clock) {}

GenericTable::GenericTable(std::unique_ptr<ColumnWidthStore> own_widths, ColumnWidthStore* widths,
                           Clock& clock)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      own_widths_(std::move(own_widths)),
      frames_(std::make_unique<Frames>(*this)),
      model_(std::make_unique<GenericTableModel>(*frames_, clock, own_widths_ ? own_widths_.get() : widths)) {
  // The model is given the frames object and the store pointer, so both have to exist before it.
  // The choice above reads the member own_widths_ because the parameter of nearly the same name
  // has already been moved from.
  build();
}

TableFrameScheduler& GenericTable::frames() noexcept {
  return *frames_;
}

GenericTable::~GenericTable() {
  // The handlers touch the table's widgets, so they are cut before any member is destroyed.
  for (auto& connection : connections_) connection.disconnect();
}

void GenericTable::build() {
  install_table_style(*this);
  get_style_context()->add_class("generic-table");

  header_slot_.set_margin_bottom(8);
  // Parts whose visibility depends on state are kept out of show_all(), so that a caller showing
  // the whole window does not reveal them.
  header_slot_.set_no_show_all(true);
  pack_start(header_slot_, Gtk::PACK_SHRINK);

  filter_box_.get_style_context()->add_class("generic-table-filter");
  filter_box_.set_hexpand(true);
  search_icon_.set_from_icon_name("system-search-symbolic", Gtk::ICON_SIZE_MENU);
  filter_entry_.set_has_frame(false);
  filter_entry_.set_hexpand(true);
  draw_own_characters(filter_entry_);
  keep_one_line(filter_entry_);
  filter_spinner_.get_style_context()->add_class("generic-table-spinner");
  filter_spinner_.set_size_request(16, 16);
  filter_spinner_.set_no_show_all(true);
  filter_box_.pack_start(search_icon_, Gtk::PACK_SHRINK);
  filter_box_.pack_start(filter_entry_, Gtk::PACK_EXPAND_WIDGET);
  filter_box_.pack_start(filter_spinner_, Gtk::PACK_SHRINK);
  filter_box_.pack_start(suffix_slot_, Gtk::PACK_SHRINK);
  filter_box_.set_spacing(4);
  auto* refresh_icon = Gtk::make_managed<Gtk::Image>();
  refresh_icon->set_from_icon_name("view-refresh-symbolic", Gtk::ICON_SIZE_BUTTON);
  refresh_icon->set_pixel_size(18);
  refresh_.set_image(*refresh_icon);
  refresh_.get_style_context()->add_class("generic-table-refresh");
  refresh_.set_relief(Gtk::RELIEF_NONE);
  refresh_.set_tooltip_text(tr("refresh"));
  refresh_.set_no_show_all(true);
  refresh_.set_valign(Gtk::ALIGN_CENTER);
  refresh_.signal_clicked().connect(
      [this] { run_guarded("table refresh", [this] { on_refresh_clicked(); }); });
  toolbar_.set_spacing(8);
  toolbar_.set_margin_bottom(12);
  toolbar_.pack_start(filter_box_, Gtk::PACK_EXPAND_WIDGET);
  toolbar_.pack_start(refresh_, Gtk::PACK_SHRINK);
  toolbar_.set_no_show_all(true);
  // The toolbar itself is skipped by show_all(), so its children are shown here; update() later
  // decides on the toolbar as a whole.
  toolbar_.show_all_children();
  filter_spinner_.hide();
  pack_start(toolbar_, Gtk::PACK_SHRINK);

  loading_spinner_.get_style_context()->add_class("generic-table-spinner");
  loading_spinner_.set_size_request(22, 22);
  loading_spinner_.set_halign(Gtk::ALIGN_CENTER);
  loading_spinner_.set_valign(Gtk::ALIGN_CENTER);
  loading_page_.pack_start(loading_spinner_, Gtk::PACK_EXPAND_WIDGET);
  empty_label_.get_style_context()->add_class("generic-table-empty");
  empty_label_.set_line_wrap(true);
  empty_label_.set_justify(Gtk::JUSTIFY_CENTER);
  empty_page_.set_orientation(Gtk::ORIENTATION_VERTICAL);
  empty_page_.set_spacing(12);
  empty_page_.set_valign(Gtk::ALIGN_CENTER);
  empty_page_.pack_start(empty_label_, Gtk::PACK_SHRINK);
  empty_page_.pack_start(empty_retry_, Gtk::PACK_SHRINK);
  // Both buttons share one handler: one sits on the empty page, the other over the grid, and
  // on_retry_clicked() picks the action from the model.
  for (Gtk::Button* retry : {&empty_retry_, &grid_retry_}) {
    retry->set_halign(Gtk::ALIGN_CENTER);
    retry->set_no_show_all(true);
    retry->signal_clicked().connect([this] { run_guarded("table retry", [this] { on_retry_clicked(); }); });
  }

  footer_spinner_.get_style_context()->add_class("generic-table-spinner");
  footer_spinner_.set_size_request(22, 22);
  footer_.set_halign(Gtk::ALIGN_CENTER);
  footer_.set_margin_top(6);
  footer_.set_margin_bottom(6);
  footer_.pack_start(footer_spinner_, Gtk::PACK_SHRINK);
  footer_.set_no_show_all(true);
  footer_spinner_.show();
  grid_column_.set_orientation(Gtk::ORIENTATION_VERTICAL);
  // Packed from the end, so the footer stays below the grid view, which is added to this box
  // later.
  grid_column_.pack_end(footer_, Gtk::PACK_SHRINK);
  grid_page_.add(grid_column_);

  loading_more_.get_style_context()->add_class("generic-table-loading-more");
  loading_more_spinner_.get_style_context()->add_class("generic-table-spinner");
  loading_more_spinner_.set_size_request(28, 28);
  loading_more_.pack_start(loading_more_spinner_, Gtk::PACK_SHRINK);
  loading_more_.set_halign(Gtk::ALIGN_CENTER);
  loading_more_.set_valign(Gtk::ALIGN_CENTER);
  loading_more_.set_no_show_all(true);
  loading_more_spinner_.show();
  grid_page_.add_overlay(loading_more_);
  grid_empty_.get_style_context()->add_class("generic-table-empty");
  grid_notice_.set_orientation(Gtk::ORIENTATION_VERTICAL);
  grid_notice_.set_spacing(12);
  grid_notice_.set_halign(Gtk::ALIGN_CENTER);
  grid_notice_.set_valign(Gtk::ALIGN_CENTER);
  grid_notice_.set_no_show_all(true);
  grid_notice_.pack_start(grid_empty_, Gtk::PACK_SHRINK);
  grid_notice_.pack_start(grid_retry_, Gtk::PACK_SHRINK);
  grid_empty_.show();
  grid_page_.add_overlay(grid_notice_);
  // Through the C signal: the wrapped one hands the handler a copy of the
  // rectangle.
  g_signal_connect(grid_page_.gobj(), "get-child-position", G_CALLBACK(&GenericTable::position_grid_notice),
                   this);

  // apply_state() selects the pages by these names.
  body_.add(loading_page_, "loading");
  body_.add(empty_page_, "empty");
  body_.add(grid_page_, "grid");
  body_.set_vexpand(true);
  body_.set_transition_type(Gtk::STACK_TRANSITION_TYPE_NONE);
  pack_start(body_, Gtk::PACK_EXPAND_WIDGET);
  body_.show_all();

  filter_buffer_ = Gtk::EntryBuffer::create();
  filter_entry_.set_buffer(filter_buffer_);
  filter_entry_.signal_changed().connect([this] {
    // Swapping the buffer in update() also emits this signal; the flag keeps the caller's own text
    // from being reported back as typing. The callback is copied because it may call update(),
    // which replaces the member while it runs.
    if (setting_buffer_ || !on_filter_changed_) return;
    auto callback = on_filter_changed_;
    run_guarded("table filter", [&] { callback(filter_entry_.get_text()); });
  });
  signal_size_allocate().connect([this](Gtk::Allocation& allocation) {
    auto style = get_style_context();
    // A width of 599 is compact, 600 is not. The class is touched only when the answer changes,
    // since a style change during allocation can ask for another layout pass.
    const bool compact = allocation.get_width() < 600;
    if (compact != style->has_class("generic-table-compact")) {
      if (compact) {
        style->add_class("generic-table-compact");
      } else {
        style->remove_class("generic-table-compact");
      }
    }
  });

  grid_view_ = std::make_unique<TableGridView>(*model_);
  grid_view_->set_row_height(row_height_);
  grid_view_->set_vexpand(true);
  grid_column_.pack_start(*grid_view_, Gtk::PACK_EXPAND_WIDGET);
  grid_view_->show();
  connections_.push_back(model_->signal_state_changed().connect([this] { apply_state(); }));
  connections_.push_back(model_->grid().signal_changed().connect([this] { apply_state(); }));
  // The grid's windows are made with the table's, even while the loading
  // view shows: the first rows then only need their paint.
  connections_.push_back(
      signal_realize().connect([this] { gtk_widget_realize(GTK_WIDGET(grid_view_->main_view().gobj())); }));
  // Gives the widgets a state that matches the model before the first update().
  apply_state();
}

void GenericTable::get_preferred_height_vfunc(int& minimum, int& natural) const {
  Gtk::Box::get_preferred_height_vfunc(minimum, natural);
  // The caller's height replaces the box's natural height but never goes below the minimum: with a
  // minimum of 120, a height of 400 gives 400 and a height of 80 gives 120.
  natural = std::max(minimum, static_cast<int>(height_));
}

void GenericTable::set_slot(Gtk::Box& slot, Gtk::Widget*& current, Gtk::Widget* wanted) {
  // An unchanged widget returns early, so the slot's visibility is left as it was in that case.
  if (current == wanted) return;
  // The caller's widget may be gone already: it is only compared, never
  // touched, unless the slot still holds it.
  for (Gtk::Widget* child : slot.get_children()) {
    if (child == current) slot.remove(*child);
  }
  current = wanted;
  if (wanted) {
    slot.pack_start(*wanted, Gtk::PACK_EXPAND_WIDGET);
    wanted->show();
  }
  slot.set_visible(wanted != nullptr);
}

void GenericTable::update(GenericTableParams params) {
  height_ = params.height;
  // Callers rebuild after a language change as after a theme change: the
  // table's own texts follow then too.
  refresh_.set_tooltip_text(tr("refresh"));
  on_filter_changed_ = std::move(params.on_filter_changed);
  on_refresh_ = std::move(params.on_refresh);
  // A null buffer keeps the current one, and so does the same buffer passed again, which leaves
  // the entry undisturbed.
  if (params.filter_buffer && params.filter_buffer != filter_buffer_) {
    filter_buffer_ = params.filter_buffer;
    setting_buffer_ = true;
    filter_entry_.set_buffer(filter_buffer_);
    setting_buffer_ = false;
  }
  filter_entry_.set_placeholder_text(params.filter_hint);
  empty_text_ = params.empty_text;
  empty_retry_.set_label(tr("table_retry"));
  grid_retry_.set_label(tr("table_retry"));
  toolbar_.set_visible(params.show_toolbar);
  refresh_.set_visible(params.show_refresh_button);
  // The header above the toolbar, 8 px apart.
  set_slot(header_slot_, header_widget_, params.header);
  set_slot(suffix_slot_, suffix_widget_, params.filter_suffix);
  // build() shows this slot along with the toolbar's children, and set_slot() returns early when
  // there was no suffix and still is none; without this line the empty slot would stay visible and
  // take up spacing.
  suffix_slot_.set_visible(params.filter_suffix != nullptr);
  auto style = get_style_context();
  if (params.neutral_colors) {
    style->add_class("generic-table-neutral");
  } else {
    style->remove_class("generic-table-neutral");
  }
  if (params.row_height != row_height_) {
    row_height_ = params.row_height;
    grid_view_->set_row_height(row_height_);
  }
  // Only the base part of params is moved out. This comes after the texts and callbacks are
  // stored, so an apply_state() set off by the model already sees the new ones.
  model_->update(std::move(static_cast<TableParams&>(params)));
  // A changed height_ takes effect only when the size is asked for again.
  queue_resize();
}

void GenericTable::set_spinning(Gtk::Spinner& spinner, bool on) {
  // A turning spinner asks for frames: it only turns while shown.
  spinner.set_visible(on);
  if (on) {
    spinner.start();
  } else {
    spinner.stop();
  }
}

// Sets every part from the current state instead of tracking changes, so it can be called at any
// time and repeatedly.
void GenericTable::apply_state() {
  const GenericTableModel& model = *model_;
  switch (model.body()) {
    case TableBody::loading:
      body_.set_visible_child("loading");
      break;
    case TableBody::empty:
      body_.set_visible_child("empty");
      break;
    case TableBody::grid:
      body_.set_visible_child("grid");
      break;
  }
  set_spinning(loading_spinner_, model.body() == TableBody::loading);
  loading_more_.set_visible(model.shows_loading_more());
  set_spinning(loading_more_spinner_, model.shows_loading_more());
  // Both conditions matter: a table that is not fed by the server never shows the footer spinner.
  footer_.set_visible(model.server_fed() && model.fetching());
  set_spinning(footer_spinner_, model.server_fed() && model.fetching());
  // After a failed load the table says so and offers a retry; it never
  // reads as an empty list.
  const bool failed = model.shows_failed();
  const std::string& notice = failed ? tr("table_load_failed") : empty_text_;
  empty_label_.set_text(notice);  // plain text
  grid_empty_.set_text(notice);
  // This button falls back to the caller's refresh action, so it needs one. The grid's button
  // below uses the model's own fetch and does not.
  empty_retry_.set_visible(failed && !model.server_fed() && on_refresh_);
  grid_retry_.set_visible(failed && model.server_fed());
  grid_notice_.set_visible(model.shows_server_empty() || (failed && model.server_fed()));
  // Measures the notice, so it has to follow the changes to its text, its button and its
  // visibility.
  keep_room_for_grid_notice();
  set_spinning(filter_spinner_, model.shows_progress());
  refresh_.set_sensitive(!model.shows_progress() && !refreshing_ && on_refresh_);
}

gboolean GenericTable::position_grid_notice(GtkOverlay*, GtkWidget* widget, GdkRectangle* rect,
                                            gpointer data) {
  auto* self = static_cast<GenericTable*>(data);
  // FALSE leaves the other overlay, the loading spinner, to its alignment. The check on grid_view_
  // covers the time in build() when the signal is connected but the view does not exist yet.
  if (widget != GTK_WIDGET(self->grid_notice_.gobj()) || !self->grid_view_) return FALSE;
  const Gdk::Rectangle at = self->grid_notice_place();
  *rect = *at.gobj();
  return TRUE;
}

// Centres the notice in the area below the header row. With a page of 400 by 341, a row height of
// 40 and a notice of 300 by 100, top is 41 and room is 300, so the notice lands at x 50, y 141. On
// a smaller page the zero limits pin it to the left edge and just under the header.
Gdk::Rectangle GenericTable::grid_notice_place() {
  const int page_width = grid_page_.get_allocated_width();
  int min_width = 0, natural_width = 0;
  grid_notice_.get_preferred_width(min_width, natural_width);
  // The natural width is cut to the page but never below the minimum, which may then reach past
  // the page.
  const int width = std::max(min_width, std::min(natural_width, page_width));
  int min_height = 0, natural_height = 0;
  grid_notice_.get_preferred_height_for_width(width, min_height, natural_height);
  const int top = grid_view_->row_height() + 1;  // the header row and its line
  const int room = grid_page_.get_allocated_height() - top;
  return Gdk::Rectangle(std::max(0, (page_width - width) / 2), top + std::max(0, (room - natural_height) / 2),
                        width, natural_height);
}

void GenericTable::keep_room_for_grid_notice() {
  // -1 removes the request, so the page shrinks back once the notice is hidden.
  int height = -1;
  if (grid_notice_.get_visible() && grid_view_) {
    int minimum = 0, natural = 0;
    grid_notice_.get_preferred_height(minimum, natural);
    // Header row, its line, the notice and 8 px above and below: a row height of 40 and a notice
    // 60 high ask for 40 + 1 + 60 + 16 = 117.
    height = grid_view_->row_height() + 1 + natural + 2 * 8;
  }
  grid_page_.set_size_request(-1, height);
}

Gtk::Button& GenericTable::retry_button() noexcept {
  // Uses the same test as on_retry_clicked(), so the button returned is the one whose action
  // applies to the current kind of table.
  return model_->server_fed() ? grid_retry_ : empty_retry_;
}

void GenericTable::on_retry_clicked() {
  if (model_->server_fed()) {
    model_->retry_fetch();
  } else {
    on_refresh_clicked();
  }
}

void GenericTable::on_refresh_clicked() {
  // One refresh at a time: a click during a running one is ignored.
  if (!on_refresh_ || refreshing_) return;
  Task<void> refresh;
  try {
    // Copied because the action may call update(), which replaces the member during the call.
    auto on_refresh = on_refresh_;
    refresh = on_refresh();
  } catch (const std::exception& e) {
    g_warning("table refresh failed: %s", e.what());
    return;
  }
  // An action that returned no task leaves nothing to wait for, so the button is not blocked.
  if (!refresh.valid()) return;
  // Set before the task is spawned: were it to finish at once, setting the flag afterwards would
  // leave it stuck and the button disabled.
  refreshing_ = true;
  apply_state();
  scope_.spawn(run_refresh(this, std::move(refresh)));
}

// Static, with the task taken by value, so that both arguments live in the coroutine's own frame
// while it is suspended.
Task<void> GenericTable::run_refresh(GenericTable* self, Task<void> refresh) {
  try {
    co_await std::move(refresh);
  } catch (...) {
    // The flag is cleared on failure too; otherwise refresh would stay disabled after one error.
    self->refreshing_ = false;
    self->apply_state();
    throw;  // the scope's handler reports it
  }
  self->refreshing_ = false;
  self->apply_state();
}

}  // namespace app
