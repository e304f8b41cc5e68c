/*
 * Joins a table widget to the paging logic that feeds it. The table reports filter input, loading
 * and cell events to this box, which passes them to the frame or to the setup's callbacks; the
 * frame supplies the rows through its source and the text of the counter. rebuild() hands the
 * table a full new set of parameters and can be called repeatedly, as both objects are kept.
 */
#include "app/helpers/widgets/admin/server_paged_table_box.h"

#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/widgets/kit_css.h"

namespace app {

ServerPagedTableBox::ServerPagedTableBox(ServerPagedTableSetup setup, AppearanceNotifier* appearance,
                                         LocalStorage* storage, Clock& clock)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), setup_(std::move(setup)) {
  table_ = storage ? std::make_unique<GenericTable>(*storage, clock)
                   : std::make_unique<GenericTable>(nullptr, clock);
  // The frame is built on the table's frames(), so the table has to exist first. Being declared
  // later, the frame is also destroyed first.
  frame_ = std::make_unique<ServerPagedTableFrame>(setup_.hooks, clock, table_->frames());
  counter_.set_margin_start(8);
  counter_.set_margin_end(8);
  counter_.set_text(frame_->counter_text());
  set_widget_css(counter_, "font-size: 12px; font-weight: 600;");
  counter_.show();
  counter_changed_ =
      frame_->signal_counter_changed().connect([this] { counter_.set_text(frame_->counter_text()); });
  if (appearance) {
    appearance_ = appearance->signal_changed().connect(
        [this](const AppearanceState& before, const AppearanceState& now) {
          // Other appearance changes need no new table. On a theme or language change the columns
          // are rebuilt first, then the frame is told.
          if (before.theme == now.theme && before.language_name == now.language_name) return;
          rebuild();
          frame_->appearance_changed();
        });
  }
  allocated_ = signal_size_allocate().connect([this](Gtk::Allocation& allocation) {
    // GTK can allocate again without a change of size, and a mere move does not matter here. The
    // size is stored before the frame is told, so a nested allocation of the same size stops at
    // this test.
    if (allocation.get_width() == width_ && allocation.get_height() == height_) return;
    width_ = allocation.get_width();
    height_ = allocation.get_height();
    frame_->metrics_changed();
  });
  pack_start(*table_, Gtk::PACK_EXPAND_WIDGET);
  rebuild();
  show_all();
}

// The handlers use `frame_` and `counter_`, which are gone before the Gtk::Box base is, and the
// notifier may outlive the box. Without a notifier `appearance_` is empty, and disconnecting it
// does nothing.
ServerPagedTableBox::~ServerPagedTableBox() {
  appearance_.disconnect();
  counter_changed_.disconnect();
  allocated_.disconnect();
}

void ServerPagedTableBox::rebuild() {
  GenericTableParams p;
  p.table_id = setup_.table_id;
  p.columns = setup_.columns ? setup_.columns() : std::vector<TableColumn>{};
  // Left empty on purpose: the rows come through `infinite_scroll` below.
  p.rows = std::make_shared<const std::vector<TableRow>>();
  p.is_loading = false;
  p.is_busy = setup_.busy && setup_.busy();
  p.filter_hint = tr("filter");
  p.empty_text = tr("no_data");
  p.height = setup_.height;
  p.on_filter_changed = [this](const std::string& text) { frame_->filter_changed(text); };
  p.filter_buffer = setup_.filter_buffer;
  p.show_toolbar = true;
  p.show_refresh_button = false;
  // Taken from the frame's constant, so that table and frame reckon with the same row height.
  p.row_height = static_cast<int>(ServerPagedTableFrame::kRowHeight);
  // The table gets a plain pointer; `counter_` is declared before `table_` and so outlives it.
  p.filter_suffix = &counter_;
  p.on_loaded = [this](TableGrid& grid) { frame_->grid_loaded(grid); };
  p.on_row_checked = [this](const TableRowCheckEvent& event) {
    if (setup_.on_row_checked) setup_.on_row_checked(event);
  };
  p.on_active_cell_changed = [this](const TableActiveCellEvent& event) { on_cell(event); };
  p.infinite_scroll = frame_->source();
  p.checked_rows_first = true;
  table_->update(std::move(p));
  frame_->update_step();
}

// Ignores cells until the frame has loaded, and an index beyond the grid's present rows.
void ServerPagedTableBox::on_cell(const TableActiveCellEvent& event) {
  if (!frame_->loaded() || event.field == kTableCheckField || event.field == kActionField ||
      event.field == kTableDocumentsAction)
    return;
  const TableGrid& grid = table_->model().grid();
  if (event.row_index >= grid.row_count()) return;
  if (setup_.on_cell_activated) {
    setup_.on_cell_activated(grid.row(event.row_index), event.field);
  } else if (setup_.on_row_activated) {
    setup_.on_row_activated(grid.row(event.row_index));
  }
}

}  // namespace app
