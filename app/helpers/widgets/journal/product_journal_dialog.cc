/*
 * Shows stock journal entries in a table inside a modal and reads them again after their documents
 * were opened. Each read runs through `load`, which fills `entries_` and calls `rebuild` to turn
 * them into new columns and rows for the table. A press on a documents cell comes back through
 * `on_cell_action`, which starts `documents` in the view's scope; that waits for the documents
 * dialog and ends with another `load`. The view reaches the journal service, the error notifier
 * and the documents dialog through the functions of its environment, which
 * `product_journal_environment` fills from the locator.
 */
#include "app/helpers/widgets/journal/product_journal_dialog.h"

#include <fmt/format.h>

#include "app/controller/apps/workspace/journal/journal_entry_status.h"
#include "app/controller/apps/workspace/journal/journal_stock_quantity.h"
#include "app/controller/apps/workspace/products/product_display_label.h"
#include "app/di/service_locator.h"
#include "app/domain/usecases/ws_stocks_use_cases.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/services/messages/app_tooltip_notifier.h"
#include "app/helpers/widgets/documents/documents_dialog.h"
#include "app/helpers/widgets/form_dialog.h"
#include "app/helpers/widgets/generic_table/table_text_column.h"
#include "app/helpers/widgets/journal/journal_entry_status_label.h"

namespace app {
namespace {

// Takes the filter by value so that it lives in the coroutine's frame. The throw for a missing
// registration reaches `load`, which has both the call and the await inside its try block.
Task<PaginatedJournal> list_through_locator(JournalFilter filter) {
  auto& l = ServiceLocator::instance();
  if (!l.is_registered<WsStocksUseCases>()) throw std::logic_error("the workspace stocks are not registered");
  auto call = l.get<WsStocksUseCases>().list_journal(std::move(filter));
  PaginatedJournal page = co_await std::move(call);
  co_return page;
}

// Folds an empty string into no value, so filters and fallbacks treat "" and nullopt alike.
std::optional<std::string> present(const std::optional<std::string>& value) {
  return value && !value->empty() ? value : std::nullopt;
}

// The entry's documents; the record is the journal entry itself.
Task<void> open_entry_documents(Gtk::Widget* context, StockJournal entry, std::function<void()> stored) {
  DocumentsDialogArgs args;
  args.stored = std::move(stored);
  args.entity_type = "stock_journal";
  args.entity_id = entry.id;
  args.product_model = entry.product_model;
  args.product_article = entry.product_article;
  args.product_name = entry.product_name;
  auto shown = show_documents_dialog(*context, std::move(args));
  // The returned ids are not needed: `documents` reads the whole journal again after this
  // completes.
  auto ids = co_await std::move(shown);
  (void)ids;
}

}  // namespace

std::string product_journal_time(const std::optional<DateTime>& time) {
  return time ? local_date_text(*time, "y-MM-dd HH:mm:ss") : std::string("-");
}

ProductJournalEnvironment product_journal_environment() {
  ProductJournalEnvironment env;
  env.list_journal = [](JournalFilter filter) { return list_through_locator(std::move(filter)); };
  env.open_documents = [](Gtk::Widget& context, StockJournal entry, std::function<void()> stored) {
    return open_entry_documents(&context, std::move(entry), std::move(stored));
  };
  env.show_error = [](std::exception_ptr error) {
    auto& l = ServiceLocator::instance();
    // With no notifier registered the error ends here and nothing is shown.
    if (l.is_registered<AppTooltipNotifier>()) {
      l.get<AppTooltipNotifier>().show_error_from_exception(error, "root.journal_list.failed");
    }
  };
  return env;
}

// The label takes article, model and name in this order; all three are optional strings, so the
// compiler would not notice a swap.
std::string product_journal_title(const ProductJournalArgs& args) {
  return title_with_product_label(
      tr("ws_product_journal_title"),
      product_display_label(args.product_article, args.product_model, args.product_name));
}

ProductJournalView::ProductJournalView(ProductJournalArgs args, ProductJournalEnvironment env)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), args_(std::move(args)), env_(std::move(env)) {
  pack_start(table_, Gtk::PACK_EXPAND_WIDGET);
  // `loading_` starts out true, so the table appears in its loading state before the first read is
  // spawned.
  rebuild();
  show_all();
  scope_.spawn(load(this));
}

ProductJournalView::~ProductJournalView() = default;

Task<void> ProductJournalView::load(ProductJournalView* self) {
  // Each read takes the next number and goes on after its await only if it is still the newest.
  // With reads 1 and 2 both under way, the answer to 1 finds `reads_` at 2 and leaves entries,
  // loading state and error display to read 2.
  const std::uint64_t read = ++self->reads_;
  self->loading_ = true;
  self->rebuild();
  JournalFilter filter;
  // A supply plan replaces the other two filters: its entries may concern substitutes, which a
  // filter on the dialog's product would drop.
  if (self->supply_plan()) {
    filter.supply_plan_id = self->args_.supply_plan_id;
  } else {
    filter.product_id = present(self->args_.product_id);
    filter.stock_id = present(self->args_.stock_id);
  }
  std::optional<PaginatedJournal> page;
  // The exception is carried out of the handler so that a failed read passes the same newest-read
  // check as a successful one.
  std::exception_ptr failed;
  try {
    auto call = self->env_.list_journal(std::move(filter));
    page = co_await std::move(call);
  } catch (...) {
    failed = std::current_exception();
  }
  // A newer read is under way: its answer is the one shown.
  if (read != self->reads_) co_return;
  // After a failure `entries_` stays as it was, so a failed reload keeps the earlier rows on
  // screen.
  if (page) self->entries_ = std::move(page->items);
  if (failed && self->env_.show_error) self->env_.show_error(failed);
  self->loading_ = false;
  self->rebuild();
}

// The field names used here must be among those that `rows` declares.
std::vector<TableColumn> ProductJournalView::columns() {
  std::vector<TableColumn> cs;
  cs.push_back(table_text_column("created_at", "admin_journal_created_at", 168, 130));
  TableColumn status = table_text_column("status", "admin_journal_storno", 108, 96);
  // The row holds the bare status key; translation and colour are added only when the cell is
  // rendered.
  status.renderer = TextCell{[](const TableCellContext& c) -> std::optional<TableCellText> {
    return journal_entry_status_label(std::string(c.row.text("status")), 13);
  }};
  cs.push_back(std::move(status));
  if (supply_plan()) {
    cs.push_back(table_text_column("product_name", "admin_journal_product_name", 180, 120));
    cs.push_back(table_text_column("product_model", "admin_journal_product_model", 140, 100));
    cs.push_back(table_text_column("product_article", "admin_journal_product_article", 120, 90));
    cs.push_back(table_text_column("delivery_kind", "ws_product_journal_col_delivered", 110, 96));
  }
  // The field of this column holds the entry's id, which `on_cell_action` reads back. The number
  // shown comes from `document_count`, a field without a column, which `rows` fills with
  // std::to_string, so std::stoi gets plain digits.
  TableColumn documents = table_text_column("documents", "ws_document_title", 108, 96);
  documents.renderer = DocumentsCell{[](const TableCellContext& c) -> std::optional<TableDocuments> {
    return TableDocuments{.count = std::stoi(std::string(c.row.text("document_count"))),
                          .tooltip = tr("ws_document_title")};
  }};
  documents.on_action = [this](const TableCellContext& c, std::string_view action) {
    on_cell_action(c, action);
  };
  cs.push_back(std::move(documents));
  cs.push_back(table_text_column("quantity", "admin_journal_quantity", 96, 72));
  cs.push_back(table_text_column("is_active", "admin_journal_is_active", 88, 72));
  cs.push_back(table_text_column("note", "admin_journal_note", 200, 120));
  return cs;
}

std::vector<TableRow> ProductJournalView::rows() const {
  // The values of each row below are matched to these names by position: eleven names, eleven
  // values in the same order. Adding a field means changing both lists.
  static const auto fields =
      TableFields::make({"created_at", "status", "product_name", "product_model", "product_article",
                         "delivery_kind", "documents", "document_count", "quantity", "is_active", "note"});
  // Counted quantities are worked out for a single stock; with no stock id the map is empty and
  // every `count` below is nullopt.
  const auto counted =
      args_.stock_id ? build_inventory_counted_quantities(args_.stock_balance, entries_, *args_.stock_id)
                     : std::map<std::string, std::string>{};
  std::vector<TableRow> rows;
  rows.reserve(entries_.size());
  for (const auto& e : entries_) {
    const auto found = counted.find(e.id);
    const std::optional<std::string> count =
        found == counted.end() ? std::nullopt : std::optional<std::string>(found->second);
    std::string kind;
    // Outside a plan `kind` stays empty, and `columns` leaves its column out. In a plan, an entry
    // whose product id differs from the dialog's is labelled a substitute.
    if (supply_plan()) {
      kind = tr(TrKey(e.product_id == args_.product_id ? "ws_product_journal_kind_plan"
                                                       : "ws_product_journal_kind_substitute"));
    }
    TableRow row(fields, std::vector<std::optional<std::string>>{
                             product_journal_time(e.created_at),
                             journal_entry_status_key(e.is_cancelled, e.is_inventory, e.storno_id),
                             e.product_name.value_or(""), e.product_model.value_or(""),
                             e.product_article.value_or(""), kind, e.id, std::to_string(e.documents.size()),
                             journal_quantity_display(e, count, args_.stock_id),
                             journal_movement_sign(e, args_.stock_id), e.note.value_or("")});
    row.key = e.id;
    rows.push_back(std::move(row));
  }
  return rows;
}

// Describes the whole table anew from the current fields. Call it after changing `entries_` or
// `loading_`, because the table is given a separate vector of rows and not the fields themselves.
void ProductJournalView::rebuild() {
  GenericTableParams p;
  // The plan layout has four more columns than the other one, so each layout has its own table id.
  p.table_id = supply_plan() ? "ws_product_journal_supply_plan_dialog" : "ws_product_journal_dialog";
  p.columns = columns();
  p.rows = std::make_shared<std::vector<TableRow>>(rows());
  p.is_loading = loading_;
  p.empty_text = tr("ws_product_journal_empty");
  p.filter_hint = tr("filter");
  p.height = 480;
  p.row_height = 48;
  p.show_toolbar = false;
  table_.update(std::move(p));
}

void ProductJournalView::on_cell_action(const TableCellContext& context, std::string_view action) {
  if (action != kTableDocumentsAction || !env_.open_documents) return;
  const std::string id(context.row.text("documents"));
  // The cell carries just the id, so the entry is looked up in the current list; an id that a
  // reload has removed opens nothing.
  for (const auto& e : entries_) {
    if (e.id != id) continue;
    // A copy, because a reload may replace `entries_` while the documents dialog is open, and
    // because the fallbacks below must not alter the list.
    StockJournal entry = e;
    // The entry's own product texts, else the dialog's.
    if (!present(entry.product_model)) entry.product_model = args_.product_model;
    if (!present(entry.product_article)) entry.product_article = args_.product_article;
    if (!present(entry.product_name)) entry.product_name = args_.product_name;
    scope_.spawn(documents(this, std::move(entry)));
    return;
  }
}

Task<void> ProductJournalView::documents(ProductJournalView* self, StockJournal entry) {
  // The entry's documents count: read again when the documents dialog
  // closes, and once more for each change made there answered later, while
  // this dialog is still open.
  auto stored = [self, alive = std::weak_ptr<const char>(self->alive_)] {
    // `self` is used only while `alive_` still exists, so a late answer after the view's end does
    // nothing. The callback is no coroutine and cannot await, hence the spawn.
    if (!alive.expired()) self->scope_.spawn(load(self));
  };
  auto shown = self->env_.open_documents(*self, std::move(entry), std::move(stored));
  // An exception from the dialog leaves the coroutine here, and the reload below is then skipped.
  co_await std::move(shown);
  auto reload = load(self);
  co_await std::move(reload);
}

Task<void> show_product_journal_dialog(Gtk::Widget& context, ProductJournalArgs args,
                                       ProductJournalEnvironment env) {
  // The same test as `supply_plan`, made before a view exists. This flag and the title must be
  // taken from `args` before it is moved into the builder.
  const bool plan = args.supply_plan_id && !args.supply_plan_id->empty();
  ReportModalOptions options;
  options.title = UiText::plain(product_journal_title(args));
  options.sizing = plan ? ReportModalSizing{.width = 1180, .height = 520, .min_width = 720, .min_height = 360}
                        : ReportModalSizing{.width = 920, .height = 520, .min_width = 520, .min_height = 360};
  ModalBuilder<bool> build = [args = std::move(args), env = std::move(env),
                              options](DialogHandle<bool>) -> std::unique_ptr<Gtk::Widget> {
    // The lambda is not mutable, so its captures are const and the view gets copies of them.
    auto* view = Gtk::make_managed<ProductJournalView>(args, env);
    return std::make_unique<ReportDialog>(*view, options);
  };
  auto shown = show_modal<bool>(context, std::move(build));
  std::optional<bool> done = co_await std::move(shown);
  (void)done;
}

}  // namespace app
