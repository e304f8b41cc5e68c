// The shape every catalogue table box on the administrators' server-paged
// frame shares: the frame hooks bound to a PagedCatalogController, the
// check, action and row-click handling, and what differs per table
// (CatalogTable). Used by the table boxes' sources only.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/controller/apps/admin/catalog_notices.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/widgets/admin/catalog_table_hooks.h"
#include "app/helpers/widgets/admin/server_paged_table_box.h"
#include "app/helpers/widgets/generic_table/table_text_column.h"

namespace app::catalog_table {

// The tints the catalogue tables share (buttons, chips).
inline constexpr TableColor kBlue = TableColor::hex(0x1E88E5);
inline constexpr TableColor kGreen = TableColor::hex(0x43A047);
inline constexpr TableColor kRed = TableColor::hex(0xDC3545);
inline constexpr TableColor kGrey = TableColor::hex(0x9E9E9E);

inline TableColumn text_column(std::string field, const char* title_key, double width, double min_width) {
  return table_text_column(std::move(field), title_key, width, min_width);
}

inline TableIconButton icon_button(const char* id, const char* icon, const char* tooltip_key,
                                   TableColor color) {
  return TableIconButton{id, icon, tr(TrKey(tooltip_key)), color, true};
}
// A row action chip without a tooltip.
inline TableIconButton icon_chip(const char* id, const char* icon, TableColor color) {
  return TableIconButton{id, icon, std::string(), color, true};
}

// What differs between the catalogue tables; the rest is one shape.
template <typename C, typename Item, typename Key>
struct CatalogTable {
  std::string table_id;
  TableRow (*row)(const C&, const Item&);
  const char* failed_key;
  // The row key from a cell's text; none when it is not one.
  std::optional<Key> (*key_in)(std::string_view);
  const char* check_field;  // the cell a one-row check reads the key from
  std::function<std::vector<TableColumn>()> leading;
  std::function<std::vector<TableColumn>()> trailing;
  std::function<double()> action_width;
  // The buttons of one row's item (none: an empty cell).
  std::function<std::vector<TableIconButton>(const Item&)> buttons;
  // A button press or a click on the row (`click_action`) with the row's item.
  std::function<void(std::string_view, const Item&)> act;
  const char* click_action = "edit";
  // A busy row shows a progress mark instead of its buttons; off: the
  // buttons stay, always enabled.
  bool busy_mark = true;
};

template <typename C, typename Item, typename Key>
ServerPagedTableSetup catalog_spec(C& c, Glib::RefPtr<Gtk::EntryBuffer> filter,
                                   CatalogTable<C, Item, Key> t) {
  ServerPagedTableSetup s;
  s.table_id = t.table_id;
  s.filter_buffer = std::move(filter);
  s.hooks = catalog_hooks<C, Item>(c, t.row, t.failed_key);
  s.busy = [&c] { return c.any_busy(); };
  s.columns = [&c, t] {
    std::vector<TableColumn> columns{TableColumn::check_column()};
    for (auto& column : t.leading()) columns.push_back(std::move(column));
    const double action_width = t.action_width();
    TableColumn action = text_column("action", "action", action_width, action_width);
    action.renderer = ButtonsCell{[&c, t](const TableCellContext& cell) -> std::optional<TableButtons> {
      TableButtons buttons;
      std::optional<Key> key = t.key_in(cell.row.text("action"));
      if (!key || !c.find(*key)) return buttons;
      buttons.busy = t.busy_mark && c.is_busy(*key);
      if (!buttons.busy) buttons.buttons = t.buttons(*c.find(*key));
      return buttons;
    }};
    action.on_action = [&c, t](const TableCellContext& cell, std::string_view id) {
      std::optional<Key> key = t.key_in(cell.row.text("action"));
      const Item* item = key ? c.find(*key) : nullptr;
      if (!item) return;
      const Item copy = *item;
      t.act(id, copy);
    };
    columns.push_back(std::move(action));
    for (auto& column : t.trailing()) columns.push_back(std::move(column));
    columns.back().resizable = false;
    return columns;
  };
  s.on_row_checked = [&c, t](const TableRowCheckEvent& event) {
    if (event.kind == TableRowCheckEvent::Kind::all) {
      check_all_rows(c, event.checked);
      return;
    }
    if (!event.row) return;
    if (std::optional<Key> key = t.key_in(event.row->text(t.check_field)))
      c.set_selected(*key, event.checked);
  };
  s.on_row_activated = [&c, t](const TableRow& row) {
    std::optional<Key> key = row.key ? t.key_in(*row.key) : std::nullopt;
    if (!key) key = t.key_in(row.text("action"));
    if (const Item* item = key ? c.find(*key) : nullptr) t.act(t.click_action, *item);
  };
  return s;
}

}  // namespace app::catalog_table
