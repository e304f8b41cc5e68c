/*
 * Turns the journal controller's entries into grid rows and supplies the settings the paged table
 * base runs on. A row carries the entry's id as its key plus ready-made text, and the cell, tick
 * and click handlers go back from that key to the controller's current entry before they act. The
 * handlers hold the controller by reference, so it has to outlive the table. What the user picks
 * in a row leaves through the JournalRowActions callbacks, which take the entry by value.
 */
#include "app/view/apps/workspace/journal/ws_journal_table_box.h"

#include "app/controller/apps/workspace/journal/journal_entry_status.h"
#include "app/controller/apps/workspace/journal/journal_stock_quantity.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/widgets/admin/catalog_table_boxes.h"
#include "app/helpers/widgets/admin/catalog_table_hooks.h"
#include "app/helpers/widgets/documents/document_attachments.h"
#include "app/helpers/widgets/generic_table/table_text_column.h"
#include "app/helpers/widgets/journal/journal_entry_status_label.h"

namespace app {
namespace {

constexpr TableColor kBlue = TableColor::hex(0x1E88E5);
constexpr TableColor kRed = TableColor::hex(0xDC3545);
constexpr TableColor kGreen = TableColor::hex(0x43A047);

// Passed to the catalog hooks as the row builder; it reads the tick from the controller, so a
// rebuilt row keeps its selection.
TableRow row_of(const WsJournalListController& c, const StockJournalFull& entry) {
  return journal_table_row(entry, c.is_selected(entry.id));
}

// True for an entry that is not cancelled and names no reversal; a storno_id that is present but
// empty counts as none. With is_cancelled false, storno_id "" gives true and "17" gives false.
// Used both to offer the button and to check the press.
bool reversible(const StockJournalFull& entry) {
  return !entry.is_cancelled && !(entry.storno_id && !entry.storno_id->empty());
}

// Null when the row has no key, an empty key, or a key the controller does not find, so callers
// test the result before use.
const StockJournalFull* entry_of(const WsJournalListController& c, const TableRow& row) {
  return row.key && !row.key->empty() ? c.find(*row.key) : nullptr;
}

}  // namespace

// Values meet fields by position, so the 18 names and 18 values have to change together and in the
// same order. The documents and action cells hold just the entry's id, because their content is
// drawn from the entry itself; missing optional texts become empty strings.
TableRow journal_table_row(const StockJournalFull& e, bool checked) {
  // Built once, on the first call, and shared by the rows made after it.
  static const auto fields = TableFields::make(
      {"check", "created_at", "status", "documents", "action", "product_name", "product_model",
       "product_article", "manufacturer_name", "product_units", "quantity", "is_active", "stock_dt_name",
       "stock_dt_org", "stock_kt_name", "stock_kt_org", "user_email", "note"});
  TableRow row(
      fields,
      std::vector<std::optional<std::string>>{
          "", unit_table_time(e.created_at),
          journal_entry_status_key(e.is_cancelled, e.is_inventory, e.storno_id), e.id, e.id, e.product_name,
          e.product_model, e.product_article, e.manufacturer_short_name,
          e.product_units ? e.product_units->base.name : std::string(), journal_quantity_display_full(e),
          journal_movement_sign_full(e), e.stock_dt_name.value_or(""), e.stock_dt_org_name.value_or(""),
          e.stock_kt_name.value_or(""), e.stock_kt_org_name.value_or(""), e.user_email, e.note.value_or("")});
  row.key = e.id;
  row.checked = checked;
  return row;
}

// setup is static because it runs before the base class is constructed, when no member of this
// object can be used yet.
WsJournalTableBox::WsJournalTableBox(WsJournalListController& controller,
                                     Glib::RefPtr<Gtk::EntryBuffer> filter, JournalRowActions actions,
                                     AppearanceNotifier* appearance, LocalStorage* storage, Clock& clock)
    : ServerPagedTableBox(setup(controller, std::move(filter), std::move(actions)), appearance, storage,
                          clock) {}

ServerPagedTableSetup WsJournalTableBox::setup(WsJournalListController& c,
                                               Glib::RefPtr<Gtk::EntryBuffer> filter,
                                               JournalRowActions actions) {
  ServerPagedTableSetup s;
  s.table_id = kTableId;
  s.filter_buffer = std::move(filter);
  s.hooks = catalog_hooks<WsJournalListController, StockJournalFull>(c, &row_of, "root.journal_list.failed");
  s.busy = [&c] { return c.any_busy(); };
  // A factory, not a finished list: the titles given through tr are translated when it runs. It
  // keeps its own copy of the actions, which outlives this call.
  s.columns = [&c, actions] {
    std::vector<TableColumn> cs{TableColumn::check_column()};
    cs.push_back(table_text_column("created_at", "admin_journal_created_at", 150, 80));
    TableColumn status = table_text_column("status", "admin_journal_storno", 100, 80);
    // The row holds a status key, and the visible label is made from it here.
    status.renderer = TextCell{[](const TableCellContext& cell) -> std::optional<TableCellText> {
      return journal_entry_status_label(std::string(cell.row.text("status")), 13);
    }};
    cs.push_back(std::move(status));
    cs.push_back(journal_documents_column(
        "documents", tr("ws_document_title"),
        [&c](const TableRow& row) -> std::optional<int> {
          // An entry that is not found gives no value instead of 0, which keeps it apart from an
          // entry without documents.
          const StockJournalFull* e = entry_of(c, row);
          if (!e) return std::nullopt;
          return static_cast<int>(e->documents.size());
        },
        [&c, actions](const TableRow& row) {
          const StockJournalFull* e = entry_of(c, row);
          if (e && actions.documents) actions.documents(*e);
        }));
    TableColumn action = table_text_column("action", "action", 120, 120);
    action.renderer = ButtonsCell{[&c](const TableCellContext& cell) -> std::optional<TableButtons> {
      TableButtons buttons;
      const StockJournalFull* e = entry_of(c, cell.row);
      if (!e) return buttons;
      // The busy mark is returned with an empty button list, so no second operation can be started
      // from this row meanwhile.
      buttons.busy = c.is_busy(e->id);
      if (buttons.busy) return buttons;
      buttons.buttons.push_back(
          {"view", "view-reveal-symbolic", tr("admin_journal_view_action"), kBlue, true});
      if (reversible(*e)) {
        buttons.buttons.push_back(
            {"reverse", "edit-undo-symbolic", tr("admin_journal_storno_action"), kRed, true});
      }
      buttons.buttons.push_back({"delete", "user-trash-symbolic", tr("admin_action_delete"), kRed, true});
      return buttons;
    }};
    action.on_action = [&c, actions](const TableCellContext& cell, std::string_view id) {
      const StockJournalFull* e = entry_of(c, cell.row);
      // Looked up and checked again at the press: the entry may have gone, become busy or been
      // reversed since the buttons were drawn.
      if (!e || c.is_busy(e->id)) return;
      // The callbacks and the checks between them work on this copy, so they do not depend on the
      // controller's entry staying in place.
      const StockJournalFull copy = *e;
      if (id == "view" && actions.view) actions.view(copy);
      if (id == "reverse" && actions.reverse && reversible(copy)) actions.reverse(copy);
      if (id == "delete" && actions.remove) actions.remove(copy);
    };
    cs.push_back(std::move(action));
    cs.push_back(table_text_column("product_name", "admin_journal_product_name", 180, 80));
    cs.push_back(table_text_column("product_model", "admin_journal_product_model", 140, 80));
    cs.push_back(table_text_column("product_article", "admin_journal_product_article", 140, 80));
    cs.push_back(table_text_column("manufacturer_name", "admin_journal_manufacturer_name", 170, 80));
    cs.push_back(table_text_column("product_units", "admin_journal_product_units", 80, 80));
    cs.push_back(table_text_column("quantity", "admin_journal_quantity", 110, 80));
    TableColumn sign = table_text_column("is_active", "admin_journal_is_active", 80, 60);
    sign.renderer = BadgeCell{[](const TableCellContext& cell) -> std::optional<TableBadge> {
      // Only the text "+" earns the check mark; with any other movement sign the cell has no
      // badge.
      if (cell.row.text("is_active") != "+") return std::nullopt;
      return TableBadge{"", "object-select-symbolic", kGreen, std::nullopt, true, 18};
    }};
    cs.push_back(std::move(sign));
    cs.push_back(table_text_column("stock_dt_name", "admin_journal_stock_dt", 160, 80));
    cs.push_back(table_text_column("stock_dt_org", "admin_journal_stock_dt_org", 160, 80));
    cs.push_back(table_text_column("stock_kt_name", "admin_journal_stock_kt", 160, 80));
    cs.push_back(table_text_column("stock_kt_org", "admin_journal_stock_kt_org", 160, 80));
    cs.push_back(table_text_column("user_email", "admin_journal_user_name", 180, 80));
    TableColumn note = table_text_column("note", "admin_journal_note", 200, 80);
    note.resizable = false;
    cs.push_back(std::move(note));
    return cs;
  };
  s.on_row_checked = [&c](const TableRowCheckEvent& event) {
    // The header box carries no single row, so it is handled first; below, a row without a key is
    // ignored.
    if (event.kind == TableRowCheckEvent::Kind::all) {
      check_all_rows(c, event.checked);
      return;
    }
    if (event.row && event.row->key) c.set_selected(*event.row->key, event.checked);
  };
  s.on_row_activated = [&c, actions](const TableRow& row) {
    // Falls back to the action cell, which holds the same id, when the row has no key.
    std::string id = row.key.value_or("");
    if (id.empty()) id = std::string(row.text("action"));
    const StockJournalFull* e = id.empty() ? nullptr : c.find(id);
    if (e && actions.view) actions.view(*e);
  };
  return s;
}

}  // namespace app
