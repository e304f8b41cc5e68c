/*
 * Shows a subclass's rows in a filterable table and returns the table's events to the subclass by
 * row key. show() gives the table a complete set of parameters each time. A typed filter is stored
 * and then calls rebuild(), so choosing the matching rows is the subclass's work. Ticks end in
 * tick() or tick_all(), clicks on other cells in open().
 */
#include "app/view/apps/workspace/warehouses/stock_rows_panel.h"

#include <algorithm>

#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/services/storage/local_storage.h"

namespace app {

StockRowsPanel::StockRowsPanel(LocalStorage* storage) : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  table_ = storage ? std::make_unique<GenericTable>(*storage) : std::make_unique<GenericTable>(nullptr);
  header_.pack_start(buttons_, Gtk::PACK_SHRINK);
  count_.set_margin_start(8);
  count_.set_margin_end(8);
  count_.show();
  pack_start(*table_, Gtk::PACK_EXPAND_WIDGET);
}

// Out of its slot before the table goes: the page measures the panel it
// holds, never a half-destroyed one.
StockRowsPanel::~StockRowsPanel() {
  if (Gtk::Container* parent = get_parent()) parent->remove(*this);
}

StockToolbarButton* StockRowsPanel::add_button(const char* icon, const char* color, const char* label_key) {
  auto* b = Gtk::make_managed<StockToolbarButton>(icon, color, tr(TrKey(label_key)));
  buttons_.pack_start(*b, Gtk::PACK_SHRINK);
  header_.show_all();
  return b;
}

void StockRowsPanel::show(Content content) {
  count_.set_text(content.count);
  GenericTableParams p;
  p.table_id = content.table_id;
  p.columns = std::move(content.columns);
  p.rows = std::move(content.rows);
  p.is_loading = content.loading;
  p.load_failed = content.failed;
  p.filter_hint = tr("filter");
  p.empty_text = std::move(content.empty_text);
  p.height = 600;
  p.row_height = 48;
  // The panel owns this buffer, so the typed text survives each new parameter set.
  p.filter_buffer = filter_buffer_;
  p.show_toolbar = true;
  p.show_refresh_button = true;
  p.on_refresh = std::move(content.refresh);
  // Stored before rebuild(), which can read it through filter().
  p.on_filter_changed = [this](const std::string& text) {
    filter_ = text;
    rebuild();
  };
  p.filter_suffix = &count_;
  p.header = &header_;
  p.check_reset_token = content.version;
  p.on_row_checked = [this](const TableRowCheckEvent& e) { on_row_checked(e); };
  p.on_active_cell_changed = [this](const TableActiveCellEvent& e) { on_cell(e); };
  table_->update(std::move(p));
}

void StockRowsPanel::on_row_checked(const TableRowCheckEvent& event) {
  // Handled first, because the check-all box concerns no single row and the test below would drop
  // it.
  if (event.kind == TableRowCheckEvent::Kind::all) {
    tick_all(event.checked);
    return;
  }
  // A row without a key cannot be named to the subclass, so its tick is ignored.
  if (!event.row || !event.row->key || event.row->key->empty()) return;
  tick(*event.row->key, event.checked);
}

void StockRowsPanel::on_cell(const TableActiveCellEvent& event) {
  if (event.field == kTableCheckField) return;
  const TableGrid& grid = table_->model().grid();
  // The index is checked against the current grid: with 3 rows, index 3 is ignored.
  if (event.row_index >= grid.row_count()) return;
  const std::optional<std::string>& key = grid.row(event.row_index).key;
  if (!key || key->empty()) return;
  open(*key);
}

}  // namespace app
