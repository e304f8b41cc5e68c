/*
 * Feeds one GenericTable from the controller: rebuild() reads rows, counter and flags and hands
 * the table a complete new set of parameters, and the table's events go back to the controller as
 * filter text, ticks and page requests. Nothing here subscribes to the controller, so its changes
 * show only after another rebuild(). The controller is held by reference and has to outlive the
 * box.
 */
#include "app/helpers/widgets/admin/controller_fed_table_box.h"

#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/theme/theme_customizer.h"

namespace app {

ControllerFedTableBox::ControllerFedTableBox(ControllerFedListBase& controller, ControllerFedTableSetup setup,
                                             ThemeCustomizer* customizer, LocalStorage* storage)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      controller_(controller),
      setup_(std::move(setup)),
      customizer_(customizer) {
  table_ = storage ? std::make_unique<GenericTable>(*storage) : std::make_unique<GenericTable>(nullptr);
  counter_box_.set_margin_start(8);
  counter_box_.set_margin_end(8);
  progress_.set_size_request(14, 14);
  // Keeps the show_all() calls here from revealing a spinner that rebuild() has hidden.
  progress_.set_no_show_all(true);
  counter_box_.pack_start(progress_, Gtk::PACK_SHRINK);
  counter_box_.pack_start(counter_, Gtk::PACK_SHRINK);
  counter_box_.show_all();
  pack_start(*table_, Gtk::PACK_EXPAND_WIDGET);
  rebuild();
  show_all();
}

ControllerFedTableBox::~ControllerFedTableBox() = default;

void ControllerFedTableBox::rebuild() {
  if (customizer_) theme_watch_.check(customizer_->theme(), [this] { rebuild(); });

  auto rows = std::make_shared<std::vector<TableRow>>(setup_.rows());
  shown_.clear();
  // A row without a key is kept as an empty string, so shown_ has the same positions as the rows.
  for (const auto& row : *rows) shown_.push_back(row.key.value_or(""));
  // With 20 rows built and a total of 135 this reads "20 / 135"; the size is read before rows is
  // moved into the parameters.
  counter_.set_text(std::to_string(rows->size()) + " / " + std::to_string(controller_.total()));
  if (setup_.progress && controller_.any_flag()) {
    progress_.show();
    progress_.start();
  } else {
    progress_.stop();
    progress_.hide();
  }

  GenericTableParams p;
  p.table_id = setup_.table_id;
  p.columns = setup_.columns();
  p.rows = std::move(rows);
  p.is_loading = controller_.loading();
  p.load_failed = controller_.load_failed();
  p.on_refresh = [this] { return reload(this); };
  p.is_busy = controller_.any_flag();
  p.filter_hint = tr("filter");
  p.empty_text = tr(TrKey(setup_.empty_key));
  p.height = setup_.height;
  p.on_filter_changed = [this](const std::string& text) { controller_.set_search_query(text); };
  p.on_load_more = [this] { controller_.start_load_more(); };
  p.has_more = controller_.has_more();
  p.is_loading_more = controller_.loading_more();
  p.filter_buffer = setup_.filter_buffer;
  p.show_toolbar = true;
  p.show_refresh_button = false;
  p.row_height = 48;
  // Only lent to the table: table_ is declared after counter_box_ and so is destroyed before it.
  p.filter_suffix = &counter_box_;
  p.check_reset_token = controller_.selection_epoch();
  if (setup_.checks) p.on_row_checked = [this](const TableRowCheckEvent& e) { on_row_checked(e); };
  p.on_active_cell_changed = [this](const TableActiveCellEvent& e) { on_cell(e); };
  p.cell_color = setup_.cell_color;
  table_->update(std::move(p));
}

Task<void> ControllerFedTableBox::reload(ControllerFedTableBox* self) {
  // Runs in the list's own scope: the table may go before the answer comes.
  self->controller_.start_load_first();
  // This only starts the load, so the refresh task ends without waiting for the answer.
  co_return;
}

void ControllerFedTableBox::on_row_checked(const TableRowCheckEvent& event) {
  if (event.kind == TableRowCheckEvent::Kind::all) {
    if (event.checked)
      controller_.select_all_filtered();
    else
      controller_.deselect_all_filtered();
    return;
  }
  // The key is the only link from a row to its item, so a row without one cannot be ticked.
  if (!event.row || !event.row->key || event.row->key->empty()) return;
  if (!controller_.has_item(*event.row->key)) return;
  controller_.set_selected(*event.row->key, event.checked);
}

void ControllerFedTableBox::on_cell(const TableActiveCellEvent& event) {
  // A click on the tick cell must not open the row as well.
  if (event.field == kTableCheckField) return;
  const TableGrid& grid = table_->model().grid();
  // The event carries a position, which is checked against the present grid before the key is read
  // from it.
  if (event.row_index >= grid.row_count()) return;
  const std::optional<std::string>& key = grid.row(event.row_index).key;
  if (!key || !controller_.has_item(*key)) return;
  if (setup_.open) setup_.open(*key);
}

}  // namespace app
