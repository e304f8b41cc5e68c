#include "app/helpers/widgets/admin/catalog_table_boxes.h"

#include <charconv>
#include <cstdio>

#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/utils/validators/phone_utils.h"
#include "app/helpers/widgets/admin/paged_list_hooks.h"

namespace app {
namespace {

constexpr TableColor kBlue = TableColor::hex(0x1E88E5);
constexpr TableColor kGreen = TableColor::hex(0x43A047);
constexpr TableColor kRed = TableColor::hex(0xDC3545);
constexpr TableColor kAmber = TableColor::hex(0xFFA000);

std::string or_dash(const std::optional<std::string>& text) {
  return text && !text->empty() ? *text : "-";
}

std::string joined(const std::optional<std::vector<std::string>>& list, bool phones) {
  if (!list || list->empty()) return "-";
  std::string out;
  for (const auto& item : *list) {
    if (!out.empty()) out += ", ";
    out += phones ? PhoneUtils::to_display_format(item) : item;
  }
  return out;
}

std::string date_part(const std::optional<DateTime>& date) {
  if (!date) return "-";
  const std::string iso = date_to_json_text(*date);
  return iso.substr(0, iso.find('T'));
}

std::optional<std::int32_t> parse_id(std::string_view text) {
  std::int32_t id = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return id;
}

TableIconButton icon_button(const char* id, const char* icon, const char* tooltip_key, TableColor color) {
  return TableIconButton{id, icon, tr(TrKey(tooltip_key)), color, true};
}

template <typename C>
void check_all(C& c, bool checked) {
  if (checked) {
    c.spawn(c.select_all_filtered());
  } else {
    c.deselect_all_filtered();
  }
}

TableRow org_row(const OrgListController& c, const Org& org) {
  return org_table_row(org, c.is_selected(org.inn));
}

TableRow unit_row(const UnitListController& c, const Unit& unit) {
  return unit_table_row(unit, c.is_selected(unit.id));
}

}  // namespace

TableColumn catalog_text_column(std::string field, const char* title_key, double width, double min_width) {
  TableColumn c;
  c.field = std::move(field);
  c.title = title_key ? tr(TrKey(title_key)) : std::string();
  c.width = width;
  c.min_width = min_width;
  c.read_only = true;
  return c;
}

TableRow org_table_row(const Org& org, bool checked) {
  static const auto fields =
      TableFields::make({"check", "short_name", "inn", "ogrn", "kpp", "branches", "action", "full_name",
                         "management_post", "management_full_name", "address_full", "actual_address",
                         "phones", "emails", "ogrn_date", "registration_date"});
  TableRow row(fields,
               std::vector<std::optional<std::string>>{
                   "", or_dash(org.short_name), org.inn, org.ogrn, or_dash(org.kpp),
                   std::to_string(org.branch_count.value_or(0)), org.inn, org.full_name,
                   or_dash(org.management_post), or_dash(org.management_full_name), or_dash(org.address_full),
                   or_dash(org.actual_address), joined(org.phones, true), joined(org.emails, false),
                   date_part(org.ogrn_date), date_part(org.registration_date)});
  row.key = org.inn;
  row.checked = checked;
  return row;
}

std::string unit_table_time(const std::optional<DateTime>& time) {
  if (!time) return "-";
  const CivilTime t = civil_time(time->to_local());
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%lld-%02d-%02d %02d:%02d:%02d", static_cast<long long>(t.year),
                t.month, t.day, t.hour, t.minute, t.second);
  return buffer;
}

TableRow unit_table_row(const Unit& unit, bool checked) {
  static const auto fields = TableFields::make(
      {"check", "name", "base_name", "precision", "additional_count", "action", "created_at", "updated_at"});
  TableRow row(fields, std::vector<std::optional<std::string>>{
                           "", unit.name, unit.units.base.name, std::to_string(unit.units.precision),
                           std::to_string(unit.units.additional.size()), std::to_string(unit.id),
                           unit_table_time(unit.created_at), unit_table_time(unit.updated_at)});
  row.key = std::to_string(unit.id);
  row.checked = checked;
  return row;
}

namespace {

// What differs between the catalogue tables; the rest is one shape.
template <typename C, typename Item, typename Key>
struct CatalogTable {
  std::string table_id;
  TableRow (*row)(const C&, const Item&);
  const char* failed_key;
  // The row key from a cell's text; none when it is not one.
  std::optional<Key> (*key_in)(std::string_view);
  const char* check_field;  // the cell a one-row check reads the key from
  std::vector<TableColumn> (*leading)();
  std::vector<TableColumn> (*trailing)();
  double action_width;
  std::function<std::vector<TableIconButton>()> buttons;
  // A button press or a click on the row ("edit") with the row's item.
  std::function<void(std::string_view, const Item&)> act;
};

template <typename C, typename Item, typename Key>
ServerPagedTableSetup catalog_spec(C& c, Glib::RefPtr<Gtk::EntryBuffer> filter,
                                   CatalogTable<C, Item, Key> t) {
  ServerPagedTableSetup s;
  s.table_id = t.table_id;
  s.filter_buffer = std::move(filter);
  s.hooks = paged_list_hooks<C, Item>(
      c, [&c, row = t.row](const Item& item) { return row(c, item); }, t.failed_key);
  s.busy = [&c] { return c.any_busy(); };
  s.columns = [&c, t] {
    std::vector<TableColumn> columns{TableColumn::check_column()};
    for (auto& column : t.leading()) columns.push_back(std::move(column));
    TableColumn action = catalog_text_column("action", "action", t.action_width, t.action_width);
    action.renderer = ButtonsCell{[&c, t](const TableCellContext& cell) -> std::optional<TableButtons> {
      TableButtons buttons;
      std::optional<Key> key = t.key_in(cell.row.text("action"));
      if (!key || !c.find(*key)) return buttons;
      buttons.busy = c.is_busy(*key);
      if (!buttons.busy) buttons.buttons = t.buttons();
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
      check_all(c, event.checked);
      return;
    }
    if (!event.row) return;
    if (std::optional<Key> key = t.key_in(event.row->text(t.check_field)))
      c.set_selected(*key, event.checked);
  };
  s.on_row_activated = [&c, t](const TableRow& row) {
    std::optional<Key> key = row.key ? t.key_in(*row.key) : std::nullopt;
    if (!key) key = t.key_in(row.text("action"));
    if (const Item* item = key ? c.find(*key) : nullptr) t.act("edit", *item);
  };
  return s;
}

std::optional<std::string> inn_in(std::string_view text) {
  if (text.empty()) return std::nullopt;
  return std::string(text);
}

std::vector<TableColumn> org_leading() {
  return {catalog_text_column("short_name", "admin_org_name", 200, 200),
          catalog_text_column("inn", "admin_org_inn", 120, 100),
          catalog_text_column("ogrn", "admin_org_ogrn", 140, 110),
          catalog_text_column("kpp", "admin_org_kpp", 100, 80),
          catalog_text_column("branches", "admin_org_branches", 80, 60)};
}

std::vector<TableColumn> org_trailing() {
  return {catalog_text_column("full_name", "admin_org_full_name", 250, 200),
          catalog_text_column("management_post", "admin_org_director_position", 220, 220),
          catalog_text_column("management_full_name", "admin_org_director_name", 180, 180),
          catalog_text_column("address_full", "admin_org_full_address", 130, 130),
          catalog_text_column("actual_address", "admin_org_actual_address", 130, 130),
          catalog_text_column("phones", "admin_org_contacts", 120, 120),
          catalog_text_column("emails", "admin_org_emails", 160, 120),
          catalog_text_column("ogrn_date", "admin_org_date_ogrn", 150, 120),
          catalog_text_column("registration_date", "admin_org_date_reg", 150, 120)};
}

std::vector<TableIconButton> org_buttons(bool refresh) {
  std::vector<TableIconButton> out{icon_button("edit", "document-edit-symbolic", "admin_action_edit", kBlue)};
  if (refresh) out.push_back(icon_button("refresh", "view-refresh-symbolic", "refresh", kGreen));
  out.push_back(icon_button("delete", "user-trash-symbolic", "admin_action_delete", kRed));
  return out;
}

std::vector<TableColumn> unit_leading() {
  return {catalog_text_column("name", "admin_unit_name", 200, 150),
          catalog_text_column("base_name", "admin_unit_base_name", 140, 100),
          catalog_text_column("precision", "admin_unit_precision", 100, 80),
          catalog_text_column("additional_count", "admin_unit_additional", 160, 120)};
}

std::vector<TableColumn> unit_trailing() {
  return {catalog_text_column("created_at", "admin_unit_created_at", 150, 120),
          catalog_text_column("updated_at", "admin_unit_updated_at", 150, 120)};
}

std::vector<TableIconButton> unit_buttons() {
  return {icon_button("edit", "document-edit-symbolic", "admin_action_edit", kBlue),
          icon_button("save", "document-save-symbolic", "admin_unit_save_to_file", kAmber),
          icon_button("delete", "user-trash-symbolic", "admin_action_delete", kRed)};
}

}  // namespace

AdminOrgsTableBox::AdminOrgsTableBox(OrgListController& controller, Glib::RefPtr<Gtk::EntryBuffer> filter,
                                     OrgRowActions actions, AppearanceNotifier* appearance,
                                     LocalStorage* storage, Clock& clock)
    : ServerPagedTableBox(setup(controller, std::move(filter), std::move(actions)), appearance, storage,
                          clock) {}

ServerPagedTableSetup AdminOrgsTableBox::setup(OrgListController& c, Glib::RefPtr<Gtk::EntryBuffer> filter,
                                               OrgRowActions actions) {
  CatalogTable<OrgListController, Org, std::string> t{
      kTableId,
      &org_row,
      "root.orgs_list.failed",
      &inn_in,
      "inn",
      &org_leading,
      &org_trailing,
      130,
      [refresh = static_cast<bool>(actions.refresh)] { return org_buttons(refresh); },
      [actions](std::string_view id, const Org& org) {
        if (id == "edit" && actions.edit) actions.edit(org);
        if (id == "refresh" && actions.refresh) actions.refresh(org);
        if (id == "delete" && actions.remove) actions.remove(org);
      }};
  return catalog_spec(c, std::move(filter), std::move(t));
}

AdminUnitsTableBox::AdminUnitsTableBox(UnitListController& controller, Glib::RefPtr<Gtk::EntryBuffer> filter,
                                       UnitRowActions actions, AppearanceNotifier* appearance,
                                       LocalStorage* storage, Clock& clock, std::string table_id)
    : ServerPagedTableBox(setup(controller, std::move(filter), std::move(actions), std::move(table_id)),
                          appearance, storage, clock) {}

ServerPagedTableSetup AdminUnitsTableBox::setup(UnitListController& c, Glib::RefPtr<Gtk::EntryBuffer> filter,
                                                UnitRowActions actions, std::string table_id) {
  CatalogTable<UnitListController, Unit, std::int32_t> t{std::move(table_id),
                                                         &unit_row,
                                                         "root.units_list.failed",
                                                         &parse_id,
                                                         "action",
                                                         &unit_leading,
                                                         &unit_trailing,
                                                         140,
                                                         &unit_buttons,
                                                         [actions](std::string_view id, const Unit& unit) {
                                                           if (id == "edit" && actions.edit)
                                                             actions.edit(unit);
                                                           if (id == "save" && actions.save_to_file)
                                                             actions.save_to_file(unit);
                                                           if (id == "delete" && actions.remove)
                                                             actions.remove(unit);
                                                         }};
  return catalog_spec(c, std::move(filter), std::move(t));
}

}  // namespace app
