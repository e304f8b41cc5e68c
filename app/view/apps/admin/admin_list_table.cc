/*
 * Supplies the building blocks of a simple list: a GenericTable, its text and action columns, the
 * shared parameters and the create button. Rows are known by position alone, so the callbacks
 * passed in must index the same list, in the same order, as the rows. The field name "action"
 * joins two of the pieces: activating a cell of that column does not open the row.
 */
#include "app/view/apps/admin/admin_list_table.h"

#include "app/di/service_locator.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/services/storage/local_storage.h"
#include "app/helpers/widgets/kit_css.h"

namespace app {

std::unique_ptr<GenericTable> make_admin_list_table() {
  auto& l = ServiceLocator::instance();
  // Without a registered storage the table is still made, just with nothing to keep its widths in.
  if (l.is_registered<LocalStorage>()) return std::make_unique<GenericTable>(l.get<LocalStorage>());
  return std::make_unique<GenericTable>();
}

TableColumn admin_list_column(const char* field, const char* title_key, double width,
                              std::optional<int> weight) {
  TableColumn c;
  c.field = field;
  c.title = tr(TrKey(title_key));
  c.width = width;
  c.min_width = 90;
  c.read_only = true;
  if (weight) {
    // Copies the field name into a std::string, as the closure stays in the column after this call
    // has returned.
    c.renderer = TextCell{[field = std::string(field), w = *weight](const TableCellContext& cell) {
      return std::optional<TableCellText>(TableCellText{std::string(cell.row.text(field)), std::nullopt, w});
    }};
  }
  return c;
}

TableColumn admin_list_action_column(double width,
                                     std::function<std::vector<TableIconButton>(std::size_t)> buttons,
                                     std::function<void(std::size_t, std::string_view)> on_press) {
  TableColumn c;
  c.field = "action";
  c.title = "";
  c.width = width;
  // With the minimum equal to the width and resizing off, the buttons cannot be squeezed.
  c.min_width = width;
  c.resizable = false;
  c.align = TableAlign::center;
  c.renderer = ButtonsCell{[buttons = std::move(buttons)](const TableCellContext& cell) {
    // Asked for whenever the cell is rendered, so the buttons can follow the row's current state.
    return std::optional<TableButtons>(TableButtons{buttons(cell.row_index), false});
  }};
  c.on_action = [on_press = std::move(on_press)](const TableCellContext& cell, std::string_view id) {
    on_press(cell.row_index, id);
  };
  return c;
}

GenericTableParams admin_list_params(std::string table_id, std::vector<TableColumn> columns,
                                     std::shared_ptr<std::vector<TableRow>> rows, bool loading,
                                     std::function<void(std::size_t)> open_row) {
  GenericTableParams p;
  p.table_id = std::move(table_id);
  p.columns = std::move(columns);
  p.is_loading = loading;
  p.rows = std::move(rows);
  p.empty_text = tr("no_data");
  p.on_active_cell_changed = [open_row = std::move(open_row)](const TableActiveCellEvent& e) {
    // Without this test, pressing a button in the action column could also open the row.
    if (e.field != "action") open_row(e.row_index);
  };
  return p;
}

void style_floating_create_button(Gtk::Button& button, const std::string& tooltip) {
  button.set_image_from_icon_name("list-add-symbolic", Gtk::ICON_SIZE_LARGE_TOOLBAR);
  button.set_tooltip_text(tooltip);
  button.set_size_request(56, 56);
  button.set_halign(Gtk::ALIGN_END);
  button.set_valign(Gtk::ALIGN_END);
  button.set_margin_end(44);
  button.set_margin_bottom(56);
  // The radius is half of the 56 px side, which makes the square a circle.
  set_widget_css(button, "border-radius: 28px; background: #1E88E5; color: #FFFFFF;");
  button.show();
}

}  // namespace app
