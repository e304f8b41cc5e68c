/*
 * Builds the four server-paged catalogue tables of the administrators' area: organisations, units,
 * products and promo codes. Each box's constructor calls its static setup(), which gathers a row
 * builder, a key reader, column lists, row buttons and a click handler into a CatalogTable;
 * catalog_spec() joins that with the controller and the filter buffer into the setup handed to
 * ServerPagedTableBox. A row is a list of texts under named fields, so the columns, renderers and
 * key readers depend on the field names and cell texts the row builders write. Button ids tie the
 * buttons to the handler in the same way. The check mark is read from the controller's selection
 * when a row is built.
 */
#include "app/helpers/widgets/admin/catalog_table_boxes.h"

#include <charconv>
#include <cstdio>

#include "app/controller/apps/admin/promo_days.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/utils/validators/phone_utils.h"
#include "app/helpers/widgets/admin/catalog_table_hooks.h"
#include "app/helpers/widgets/admin/catalog_table_shape.h"
#include "app/helpers/widgets/generic_table/table_text_column.h"

namespace app {
namespace {

using namespace catalog_table;

// Shades used here beside the shared blue, green, red and grey: amber marks the save buttons,
// orange the pause ones, dark green the activation of a promo code and blue-grey the analogs chip.
constexpr TableColor kAmber = TableColor::hex(0xFFA000);
constexpr TableColor kGreenDark = TableColor::hex(0x388E3C);
constexpr TableColor kOrange = TableColor::hex(0xFB8C00);
constexpr TableColor kBlueGrey = TableColor::hex(0x607D8B);

// "-" for an absent text; a present one, empty too, as it is.
std::string or_dash(const std::optional<std::string>& text) {
  return text ? *text : "-";
}

// An absent list and an empty one both give "-". Otherwise the items are joined in their order, so
// "a" and "b" give "a, b"; with `phones` set each item is first put through the phone display
// format.
std::string joined(const std::optional<std::vector<std::string>>& list, bool phones) {
  if (!list || list->empty()) return "-";
  std::string out;
  for (const auto& item : *list) {
    // The separator goes before an item once there is text, which leaves none at the end.
    if (!out.empty()) out += ", ";
    out += phones ? PhoneUtils::to_display_format(item) : item;
  }
  return out;
}

// Keeps what stands before the 'T' of the JSON date text: "2024-03-05T10:00:00" would give
// "2024-03-05". Without a 'T', find() returns npos and the whole text is kept. Nothing is
// converted to local time here, unlike in unit_table_time().
std::string date_part(const std::optional<DateTime>& date) {
  if (!date) return "-";
  const std::string iso = date_to_json_text(*date);
  return iso.substr(0, iso.find('T'));
}

// Reads a unit id back from its cell text. The whole text must be a number that fits 32 bits: "12"
// gives 12, while "", "12a", "+12" and "3000000000" give no id.
std::optional<std::int32_t> parse_id(std::string_view text) {
  std::int32_t id = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
  // from_chars stops quietly at the first character that is not a digit, so the end is compared
  // too; without that "12a" would pass as 12.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return id;
}

// Adds the controller's selection state to the plain row builder. The signature, controller then
// item, is the one the table takes as a row function pointer.
TableRow org_row(const OrgListController& c, const Org& org) {
  return org_table_row(org, c.is_selected(org.inn));
}

TableRow unit_row(const UnitListController& c, const Unit& unit) {
  return unit_table_row(unit, c.is_selected(unit.id));
}

}  // namespace

// Optional texts, lists and dates show "-" when absent, but an absent branch count shows "0". The
// INN is written twice, in the "inn" and the "action" cells, and is the row key as well.
TableRow org_table_row(const Org& org, bool checked) {
  // Made on the first call and shared by later rows, so the field list must not depend on the
  // organisation.
  static const auto fields =
      TableFields::make({"check", "short_name", "inn", "ogrn", "kpp", "branches", "action", "full_name",
                         "management_post", "management_full_name", "address_full", "actual_address",
                         "phones", "emails", "ogrn_date", "registration_date"});
  // Values are matched to the field names by position: the third value, org.inn, belongs to the
  // third name, "inn". A field added, removed or moved above needs the same change here, or the
  // later cells land under the wrong names.
  TableRow row(fields,
               std::vector<std::optional<std::string>>{
                   "", or_dash(org.short_name), org.inn, org.ogrn, or_dash(org.kpp),
                   std::to_string(org.branch_count.value_or(0)), org.inn, org.full_name,
                   or_dash(org.management_post), or_dash(org.management_full_name), or_dash(org.address_full),
                   or_dash(org.actual_address), joined(org.phones, true), joined(org.emails, false),
                   date_part(org.ogrn_date), date_part(org.registration_date)});
  // The same value that org_row() asks the selection about, so the key and the check mark speak of
  // one organisation.
  row.key = org.inn;
  row.checked = checked;
  return row;
}

// Serves both the unit and the product rows, so a change to the pattern shows in both tables.
std::string unit_table_time(const std::optional<DateTime>& time) {
  return time ? local_date_text(*time, "y-MM-dd HH:mm:ss") : std::string("-");
}

// Numbers become text here, because cells hold only text. The id goes into the "action" cell, the
// field setup() names next to parse_id(), which turns it back into a number.
TableRow unit_table_row(const Unit& unit, bool checked) {
  static const auto fields = TableFields::make(
      {"check", "name", "base_name", "precision", "additional_count", "action", "created_at", "updated_at"});
  // In the same order as the names above; "additional_count" is the size of the list of additional
  // units, so a unit with none shows "0".
  TableRow row(fields, std::vector<std::optional<std::string>>{
                           "", unit.name, unit.units.base.name, std::to_string(unit.units.precision),
                           std::to_string(unit.units.additional.size()), std::to_string(unit.id),
                           unit_table_time(unit.created_at), unit_table_time(unit.updated_at)});
  row.key = std::to_string(unit.id);
  row.checked = checked;
  return row;
}

// The "status" cell holds the fixed words "active" and "inactive", not a translation: the chip
// renderer in promo_leading() compares with them. The end of validity goes through
// promo_last_day() before it is written as a day, while the start is simply reduced to its day.
TableRow promo_table_row(const PromoCode& promo, bool checked) {
  static const auto fields = TableFields::make(
      {"check", "code", "source", "percent", "status", "valid_from", "valid_until", "uses", "action"});
  TableRow row(fields,
               std::vector<std::optional<std::string>>{
                   "", promo.code, promo.source, std::to_string(promo.discount_percent) + "%",
                   promo.is_active ? "active" : "inactive", promo_day_text(promo_day_of(promo.valid_from)),
                   promo_day_text(promo_last_day(promo.valid_until)), std::to_string(promo.redemption_count),
                   promo.id});
  row.key = promo.id;
  row.checked = checked;
  return row;
}

namespace {

// Empty text means no key. Other text is copied into a string, since the view does not own its
// characters, and is not checked for the form of an INN; that is why the promo table can use this
// for its ids too.
std::optional<std::string> inn_in(std::string_view text) {
  if (text.empty()) return std::nullopt;
  return std::string(text);
}

// The columns placed before the row buttons. The first argument of each must be a field name from
// org_table_row(), the second is the key of the caption.
std::vector<TableColumn> org_leading() {
  return {table_text_column("short_name", "admin_org_name", 200, 200),
          table_text_column("inn", "admin_org_inn", 120, 100),
          table_text_column("ogrn", "admin_org_ogrn", 140, 110),
          table_text_column("kpp", "admin_org_kpp", 100, 80),
          table_text_column("branches", "admin_org_branches", 80, 60)};
}

// The columns placed after the row buttons, in the order of the fields that follow "action" in
// org_table_row().
std::vector<TableColumn> org_trailing() {
  return {table_text_column("full_name", "admin_org_full_name", 250, 200),
          table_text_column("management_post", "admin_org_director_position", 220, 220),
          table_text_column("management_full_name", "admin_org_director_name", 180, 180),
          table_text_column("address_full", "admin_org_full_address", 130, 130),
          table_text_column("actual_address", "admin_org_actual_address", 130, 130),
          table_text_column("phones", "admin_org_contacts", 120, 120),
          table_text_column("emails", "admin_org_emails", 160, 120),
          table_text_column("ogrn_date", "admin_org_date_ogrn", 150, 120),
          table_text_column("registration_date", "admin_org_date_reg", 150, 120)};
}

// Edit and delete are made in any case, refresh only on request and then between them. The ids are
// the strings the handler in AdminOrgsTableBox::setup() compares with, so rename them in both
// places.
std::vector<TableIconButton> org_buttons(bool refresh) {
  std::vector<TableIconButton> out{icon_button("edit", "document-edit-symbolic", "admin_action_edit", kBlue)};
  if (refresh) out.push_back(icon_button("refresh", "view-refresh-symbolic", "refresh", kGreen));
  out.push_back(icon_button("delete", "user-trash-symbolic", "admin_action_delete", kRed));
  return out;
}

std::vector<TableColumn> unit_leading() {
  return {table_text_column("name", "admin_unit_name", 200, 150),
          table_text_column("base_name", "admin_unit_base_name", 140, 100),
          table_text_column("precision", "admin_unit_precision", 100, 80),
          table_text_column("additional_count", "admin_unit_additional", 160, 120)};
}

std::vector<TableColumn> unit_trailing() {
  return {table_text_column("created_at", "admin_unit_created_at", 150, 120),
          table_text_column("updated_at", "admin_unit_updated_at", 150, 120)};
}

// The buttons are the same for every unit; the unnamed parameter is there because the table asks
// for the buttons item by item.
std::vector<TableIconButton> unit_buttons(const Unit&) {
  return {icon_button("edit", "document-edit-symbolic", "admin_action_edit", kBlue),
          icon_button("save", "document-save-symbolic", "admin_unit_save_to_file", kAmber),
          icon_button("delete", "user-trash-symbolic", "admin_action_delete", kRed)};
}

// Counterpart of org_row(), with the selection asked by promo id.
TableRow promo_row(const PromoListController& c, const PromoCode& promo) {
  return promo_table_row(promo, c.is_selected(promo.id));
}

// Only the code and the status replace their renderer; the other columns show the cell text as the
// row builder wrote it.
std::vector<TableColumn> promo_leading() {
  TableColumn code = text_column("code", "admin_promo_code", 160, 80);
  code.renderer = TextCell{[](const TableCellContext& cell) -> std::optional<TableCellText> {
    return TableCellText{std::string(cell.row.text("code")), std::nullopt, 700};
  }};
  TableColumn status = text_column("status", "admin_tariff_status", 140, 110);
  // Turns the status word into a coloured, translated chip. Any word but "active" counts as
  // inactive. tr() runs when the chip is made, not when the columns are, and the cell itself keeps
  // the untranslated word.
  status.renderer = ChipsCell{[](const TableCellContext& cell) -> std::optional<std::vector<TableChip>> {
    const bool active = cell.row.text("status") == "active";
    return std::vector<TableChip>{active ? TableChip{tr("admin_tariff_status_active"), kGreen}
                                         : TableChip{tr("admin_tariff_status_inactive"), kGrey}};
  }};
  return {std::move(code),
          text_column("source", "admin_promo_source", 180, 80),
          text_column("percent", "admin_promo_percent", 110, 80),
          std::move(status),
          text_column("valid_from", "admin_promo_valid_from", 140, 80),
          text_column("valid_until", "admin_promo_valid_until", 140, 80),
          text_column("uses", "admin_promo_uses", 90, 80)};
}

// The table takes a function for the trailing columns, and the promo codes have none: "action" is
// their last field.
std::vector<TableColumn> no_columns() {
  return {};
}

// Offers the one switch that changes the present state: an active code gets "deactivate", an
// inactive one "activate". The two have separate ids, so the handler need not look at the state
// again.
std::vector<TableIconButton> promo_buttons(const PromoCode& promo) {
  return {promo.is_active
              ? icon_button("deactivate", "media-playback-pause-symbolic", "admin_tariff_deactivate", kOrange)
              : icon_button("activate", "media-playback-start-symbolic", "admin_tariff_activate", kGreenDark),
          icon_button("delete", "user-trash-symbolic", "delete", kRed)};
}

// The "is_active" cell holds "true" or "false", and the renderer shows a round badge in its place:
// a green tick for "true", a red cross for anything else.
std::vector<TableColumn> product_leading() {
  TableColumn active = text_column("is_active", "admin_product_is_active", 100, 80);
  active.renderer = BadgeCell{[](const TableCellContext& cell) -> std::optional<TableBadge> {
    const bool on = cell.row.text("is_active") == "true";
    TableBadge badge;
    badge.icon = on ? "object-select-symbolic" : "window-close-symbolic";
    badge.color = on ? kGreen : kRed;
    badge.round = true;
    badge.size = 22;
    return badge;
  }};
  return {text_column("name", "admin_product_name", 180, 120),
          text_column("model", "admin_product_model", 140, 100),
          text_column("article", "admin_product_article", 130, 90),
          text_column("manufacturer", "admin_product_manufacturer", 160, 120), std::move(active)};
}

std::vector<TableColumn> product_trailing() {
  return {text_column("full_name", "admin_product_full_name", 200, 140),
          text_column("created_at", "admin_product_created_at", 150, 120),
          text_column("updated_at", "admin_product_updated_at", 150, 120)};
}

// Counterpart of org_row() for products, with the selection asked by product id.
TableRow product_row(const ProductListController& c, const Product& product) {
  return product_table_row(product, c.is_selected(product.id));
}

// Product ids are text, so any text that is not empty is taken as an id unchanged.
std::optional<std::string> id_in(std::string_view text) {
  if (text.empty()) return std::nullopt;
  return std::string(text);
}

}  // namespace

// Absent texts are left blank here instead of "-"; only the two times show a dash. The "is_active"
// text must stay "true" or "false", as the badge in product_leading() compares with it.
TableRow product_table_row(const Product& p, bool checked) {
  static const auto fields =
      TableFields::make({"check", "name", "model", "article", "manufacturer", "is_active", "action",
                         "full_name", "created_at", "updated_at"});
  std::string maker;
  // The short name wins whenever it is present, even if it is empty; the full name stands in only
  // when it is absent. A product without a manufacturer keeps the empty text.
  if (p.manufacturer)
    maker = p.manufacturer->short_name ? *p.manufacturer->short_name : p.manufacturer->full_name;
  TableRow row(fields, std::vector<std::optional<std::string>>{
                           "", p.name, p.model.value_or(""), p.article.value_or(""), maker,
                           p.is_active ? "true" : "false", p.id, p.full_name.value_or(""),
                           unit_table_time(p.created_at), unit_table_time(p.updated_at)});
  row.key = p.id;
  row.checked = checked;
  return row;
}

// setup() runs while the base's arguments are being prepared, before any part of this object
// exists, so it has to stay static and must not use members.
AdminProductsTableBox::AdminProductsTableBox(ProductListController& controller,
                                             Glib::RefPtr<Gtk::EntryBuffer> filter, ProductRowActions actions,
                                             AppearanceNotifier* appearance, LocalStorage* storage,
                                             Clock& clock)
    : ServerPagedTableBox(setup(controller, std::move(filter), std::move(actions)), appearance, storage,
                          clock) {}

ServerPagedTableSetup AdminProductsTableBox::setup(ProductListController& c,
                                                   Glib::RefPtr<Gtk::EntryBuffer> filter,
                                                   ProductRowActions actions) {
  // Analogs only when the screen offers them (inside a workspace). The
  // chips have no tooltips.
  const bool with_analogs = static_cast<bool>(actions.analogs);
  // Called per product, so the toggle chip follows the product's state: pause when active, start
  // when not. Both states share the id "toggle", unlike the promo codes. The lambda captures just
  // the flag, so whether analogs are offered is settled when the table is set up.
  auto buttons = [with_analogs](const Product& p) {
    std::vector<TableIconButton> b{icon_chip("edit", "document-edit-symbolic", kBlue)};
    b.push_back(p.is_active ? icon_chip("toggle", "media-playback-pause-symbolic", kOrange)
                            : icon_chip("toggle", "media-playback-start-symbolic", kGreen));
    b.push_back(icon_chip("save", "document-save-symbolic", kAmber));
    if (with_analogs) b.push_back(icon_chip("analogs", "insert-link-symbolic", kBlueGrey));
    b.push_back(icon_chip("delete", "user-trash-symbolic", kRed));
    return b;
  };
  // The entries are given by position, so their order must follow CatalogTable. "action" names the
  // cell that holds the product id, next to the id_in() that reads it.
  CatalogTable<ProductListController, Product, std::string> t{
      kTableId,
      &product_row,
      "root.products_list.failed",
      &id_in,
      "action",
      &product_leading,
      &product_trailing,
      [] { return 226.0; },
      buttons,
      [actions](std::string_view id, const Product& p) {
        // The handler holds its own copy of the actions, so they live as long as it does. Each one
        // is tested before the call because calling an empty std::function throws; an id that
        // matches nothing, or an action not given, does nothing.
        if (id == "edit" && actions.edit) actions.edit(p);
        if (id == "toggle" && actions.toggle_active) actions.toggle_active(p);
        if (id == "save" && actions.save_to_file) actions.save_to_file(p);
        if (id == "analogs" && actions.analogs) actions.analogs(p);
        if (id == "delete" && actions.remove) actions.remove(p);
        // None of the chips above has this id; it is the one named in the entry right after this
        // handler.
        if (id == "journal" && actions.journal) actions.journal(p);
      },
      "journal"};
  return catalog_spec(c, std::move(filter), std::move(t));
}

AdminOrgsTableBox::AdminOrgsTableBox(OrgListController& controller, Glib::RefPtr<Gtk::EntryBuffer> filter,
                                     OrgRowActions actions, AppearanceNotifier* appearance,
                                     LocalStorage* storage, Clock& clock)
    : ServerPagedTableBox(setup(controller, std::move(filter), std::move(actions)), appearance, storage,
                          clock) {}

ServerPagedTableSetup AdminOrgsTableBox::setup(OrgListController& c, Glib::RefPtr<Gtk::EntryBuffer> filter,
                                               OrgRowActions actions) {
  // The key reader is paired with the "inn" cell here, where the other tables name "action"; for
  // an organisation both cells hold the INN. Whether refresh is offered is captured as a flag,
  // apart from the actions copied for the handler.
  CatalogTable<OrgListController, Org, std::string> t{
      kTableId,
      &org_row,
      "root.orgs_list.failed",
      &inn_in,
      "inn",
      &org_leading,
      &org_trailing,
      [] { return 130.0; },
      [refresh = static_cast<bool>(actions.refresh)](const Org&) { return org_buttons(refresh); },
      [actions](std::string_view id, const Org& org) {
        // The ids come from org_buttons(). The actions take the organisation by value, so the
        // receiver works on its own copy.
        if (id == "edit" && actions.edit) actions.edit(org);
        if (id == "refresh" && actions.refresh) actions.refresh(org);
        if (id == "delete" && actions.remove) actions.remove(org);
      }};
  return catalog_spec(c, std::move(filter), std::move(t));
}

// Unlike the other three boxes, which use their fixed kTableId, this one passes on the caller's
// table id, so two unit lists can be kept apart.
AdminUnitsTableBox::AdminUnitsTableBox(UnitListController& controller, Glib::RefPtr<Gtk::EntryBuffer> filter,
                                       UnitRowActions actions, AppearanceNotifier* appearance,
                                       LocalStorage* storage, Clock& clock, std::string table_id)
    : ServerPagedTableBox(setup(controller, std::move(filter), std::move(actions), std::move(table_id)),
                          appearance, storage, clock) {}

ServerPagedTableSetup AdminUnitsTableBox::setup(UnitListController& c, Glib::RefPtr<Gtk::EntryBuffer> filter,
                                                UnitRowActions actions, std::string table_id) {
  // The key type is a 32-bit number here, not text, hence parse_id() as the reader; cell text that
  // is not a whole number yields no key.
  CatalogTable<UnitListController, Unit, std::int32_t> t{std::move(table_id),
                                                         &unit_row,
                                                         "root.units_list.failed",
                                                         &parse_id,
                                                         "action",
                                                         &unit_leading,
                                                         &unit_trailing,
                                                         [] { return 140.0; },
                                                         &unit_buttons,
                                                         [actions](std::string_view id, const Unit& unit) {
                                                           // The three ids are those made by unit_buttons(); a
                                                           // button whose action was not given stays visible,
                                                           // and a click on it does nothing.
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

namespace app {

PromosTableBox::PromosTableBox(PromoListController& controller, Glib::RefPtr<Gtk::EntryBuffer> filter,
                               PromoRowActions actions, AppearanceNotifier* appearance, LocalStorage* storage,
                               Clock& clock)
    : ServerPagedTableBox(setup(controller, std::move(filter), std::move(actions)), appearance, storage,
                          clock) {}

ServerPagedTableSetup PromosTableBox::setup(PromoListController& c, Glib::RefPtr<Gtk::EntryBuffer> filter,
                                            PromoRowActions actions) {
  // inn_in() serves as the key reader although the "action" cell holds the promo id, since it only
  // turns away empty text.
  CatalogTable<PromoListController, PromoCode, std::string> t{
      kTableId,
      &promo_row,
      "root.promo_list.failed",
      &inn_in,
      "action",
      &promo_leading,
      &no_columns,
      [] { return 120.0; },
      &promo_buttons,
      [actions](std::string_view id, const PromoCode& promo) {
        if (id == "edit" && actions.edit) actions.edit(promo);
        // promo_buttons() offers a row only one of these two ids, depending on the state of the
        // code when the buttons are made.
        if (id == "activate" && actions.activate) actions.activate(promo);
        if (id == "deactivate" && actions.deactivate) actions.deactivate(promo);
        if (id == "delete" && actions.remove) actions.remove(promo);
      }};
  // The row buttons stay, always enabled, while a promo code is busy.
  t.busy_mark = false;
  // busy_mark has to be set before this line, as the table description is moved away here; the
  // hooks are changed after it, because they are part of the result.
  ServerPagedTableSetup s = catalog_spec(c, std::move(filter), std::move(t));
  // The counter tells the promo codes loaded.
  s.hooks.count_loaded = true;
  return s;
}

}  // namespace app
