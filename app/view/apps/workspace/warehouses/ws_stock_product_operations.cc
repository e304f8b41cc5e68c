// The balances panel's product operations of the warehouse screen: the
// receipt (with a product found or created in the product search), the
// inventory and the transfer of the ticked rows, the stock CSV imports and
// the export of the ticked rows.
#include "app/controller/apps/workspace/warehouses/stock_operations.h"
#include "app/di/service_locator.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/services/messages/app_tooltip_notifier.h"
#include "app/helpers/utils/files/csv_header_controller.h"
#include "app/helpers/utils/files/csv_io.h"
#include "app/helpers/utils/files/platform_file_bytes.h"
#include "app/helpers/widgets/documents/document_attachments.h"
#include "app/helpers/widgets/stock/add_product_dialog.h"
#include "app/helpers/widgets/stock/stock_picker_dialogs.h"
#include "app/helpers/widgets/stock/stock_quantity_dialog.h"
#include "app/view/apps/workspace/warehouses/ws_stock_list_screen.h"

namespace app {
namespace {

// Gives a callback that is no coroutine itself a ready task answering false, so that it can turn a
// submit down without calling the controller.
Task<bool> refused() {
  co_return false;
}

// Does nothing when no notifier is registered, so a catch block can call it without a check of its
// own.
void show_error(std::exception_ptr error, const char* fallback_key) {
  auto& l = ServiceLocator::instance();
  if (l.is_registered<AppTooltipNotifier>())
    l.get<AppTooltipNotifier>().show_error_from_exception(error, fallback_key);
}

}  // namespace

// --- product operations -----------------------------------------------------------

StockProductOperations WsStockListPage::product_operations() {
  // Each callback keeps the bare page pointer, so the returned set must not be called once the
  // page is gone.
  StockProductOperations o;
  o.add = [this] { start_add_product(); };
  o.transfer = [this] { start_transfer(); };
  o.inventory = [this] { start_inventory(); };
  o.save = [this] { start_save_csv(); };
  o.add_csv = [this] { start_import_csv(false); };
  o.inventory_csv = [this] { start_import_csv(true); };
  return o;
}

// The flow runs in the page's scope. The busy test here covers only the moment of the press, as
// the flow then waits on dialogs.
void WsStockListPage::start_add_product() {
  if (controller_.receipt_stock() && !controller_.busy()) scope().spawn(add_product_flow(this));
}

// Only the stock is tested here. Whether any rows are ticked is found out in quantities_flow,
// which ends without a dialog when there are none.
void WsStockListPage::start_inventory() {
  if (controller_.quantities_stock()) scope().spawn(quantities_flow(this, true));
}

void WsStockListPage::start_transfer() {
  if (controller_.quantities_stock()) scope().spawn(quantities_flow(this, false));
}

// Needs no selected stock: the export is made from the ticked rows alone.
void WsStockListPage::start_save_csv() {
  scope().spawn(save_csv_flow(this));
}

void WsStockListPage::start_import_csv(bool inventory) {
  if (controller_.receipt_stock() && !controller_.busy()) scope().spawn(import_csv_flow(this, inventory));
}

// The page comes in as a parameter because a coroutine copies its parameters into its frame, where
// they stay valid across each co_await.
Task<void> WsStockListPage::add_product_flow(WsStockListPage* self) {
  WsStockListController* c = &self->controller_;
  // The receipt goes to the stock selected when the button was pressed.
  const std::optional<Stock> stock = c->receipt_stock();
  if (!stock) co_return;
  AddProductToStockOptions options;
  options.list_products = [c](int page, int limit, std::optional<std::string> search) {
    return c->list_products(page, limit, std::move(search));
  };
  // The closer handed in by the dialog is not used. The page's own creator runs the creation and
  // its result goes back to the search.
  options.create_product = [self](DialogCloser) { return self->creator_.create_and_return(*self); };
  options.target_stock_name = stock->name;
  // The stock's id is copied into the callback, so choosing another stock while the dialog is open
  // does not redirect the receipt. The inventory below works the other way and reads the stock
  // again.
  options.save = [c, stock_id = stock->id](std::string product_id, std::string quantity,
                                           std::optional<std::string> note,
                                           std::optional<std::vector<std::string>> document_ids) {
    return c->add_product_to_stock(std::move(document_ids), std::move(note), std::move(product_id),
                                   std::move(quantity), stock_id);
  };
  auto shown = show_add_product_after_search(*self, std::move(options));
  co_await std::move(shown);
}

// One dialog serves both operations. The flag sets the texts, the grid kind and the confirm
// callback, whose bool tells the dialog how the submit went.
Task<void> WsStockListPage::quantities_flow(WsStockListPage* self, bool inventory) {
  WsStockListController* c = &self->controller_;
  const std::optional<Stock> stock = c->quantities_stock();
  // The ticks are read once, before the dialog opens. Ticking other rows later does not change the
  // lines in it.
  std::vector<StockProductEntry> lines = self->products_->ticked_lines();
  if (!stock || lines.empty()) co_return;
  StockQuantityDialogOptions options;
  options.products = std::move(lines);
  if (inventory) {
    options.kind = QuantityGridKind::inventory;
    options.title = UiText::key("ws_stock_inventory");
    options.button_label = UiText::key("ws_stock_inventory");
    options.headline = tr("ws_stock_inventory") + ": " + stock->name;
    options.confirm = [c](StockQuantities items, std::optional<std::string> note,
                          std::optional<std::vector<std::string>> document_ids) {
      // The stock shown at the moment of submitting.
      const std::optional<Stock> now = c->quantities_stock();
      // With no stock left to count against, the submit answers false and nothing is sent.
      if (!now) return refused();
      Task<bool> inventory =
          c->inventory_stock(std::move(document_ids), std::move(note), std::move(items), now->id);
      return inventory;
    };
  } else {
    options.kind = QuantityGridKind::transfer;
    options.title = UiText::key("ws_stock_transfer");
    options.button_label = UiText::key("ws_stock_transfer");
    options.headline = tr("ws_stock_from_stock") + " " + stock->name;
    // The destination is not known yet at this point. It is asked for only when the quantities are
    // submitted, from inside this callback.
    options.confirm = [self](StockQuantities items, std::optional<std::string> note,
                             std::optional<std::vector<std::string>> document_ids) {
      return transfer_to_picked(self, std::move(items), std::move(note), std::move(document_ids));
    };
  }
  auto shown = show_stock_quantity_dialog(*self, std::move(options));
  co_await std::move(shown);
}

// Runs as the confirm step of the transfer dialog: picks the destination, then moves the items.
// The picker starts from the top stocks and loads the children of a stock by its id. Leaving the
// picker without a choice gives false, and no move is sent.
Task<bool> WsStockListPage::transfer_to_picked(WsStockListPage* self, StockQuantities items,
                                               std::optional<std::string> note,
                                               std::optional<std::vector<std::string>> document_ids) {
  WsStockListController* c = &self->controller_;
  StockPickerOptions options;
  options.load_children = [c](std::string parent_id) { return c->list_child_stocks(std::move(parent_id)); };
  auto picking = show_stock_picker_dialog(
      *self, [c] { return c->list_top_stocks(); }, std::move(options));
  std::optional<Stock> destination = co_await std::move(picking);
  // Read after the picker has closed, so the source is the stock shown at that moment and not the
  // one from when the quantities dialog opened.
  const std::optional<Stock> source = c->quantities_stock();
  if (!destination || !source) co_return false;
  auto move = c->move_product(std::move(document_ids), source->id, std::move(note), std::move(items),
                              destination->id);
  const bool moved = co_await std::move(move);
  co_return moved;
}

Task<void> WsStockListPage::save_csv_flow(WsStockListPage* self) {
  std::vector<StockProductEntry> lines = self->products_->ticked_lines();
  if (lines.empty()) co_return;
  std::vector<CsvRecord> rows;
  // Rows keep the order of the ticked lines. Their fields stand under the nine_columns headers, so
  // a change of column order has to be made in both.
  for (const auto& line : lines) rows.push_back(stock_product_csv_fields(line));
  const std::string text =
      CsvIo::build_export_text(CsvHeaderController::nine_columns().localized_headers(), rows);
  try {
    auto save = platform_files().save("stock_products.csv", tr("ws_stock_save_to_file"),
                                      CsvIo::encode_for_download(text));
    // Only an exception leads to a message. A false result, which is no error here, ends the flow
    // quietly.
    const bool written = co_await std::move(save);
    (void)written;
  } catch (...) {
    // A file that could not be written is said so, never passed over.
    show_error(std::current_exception(), "ws_stock_csv_save_failed");
  }
}

// Asks for the documents first, then for the file, and only then starts the import. Giving up at
// either step ends the flow before the controller is called.
Task<void> WsStockListPage::import_csv_flow(WsStockListPage* self, bool inventory) {
  WsStockListController* c = &self->controller_;
  const std::optional<Stock> stock = c->receipt_stock();
  if (!stock) co_return;
  const char* title_key = inventory ? "ws_stock_inventory_csv" : "ws_stock_add_product_csv";
  auto asking = show_bulk_operation_documents_dialog(*self, tr(TrKey(title_key)));
  std::optional<std::vector<std::string>> ids = co_await std::move(asking);
  // No value means the dialog was left, which stops the import. An empty list is a valid answer
  // and goes on without documents.
  if (!ids) co_return;
  std::shared_ptr<PlatformFile> picked;
  try {
    auto picking = pick_import_file(platform_files(), {"csv"});
    picked = co_await std::move(picking);
  } catch (...) {
    show_error(std::current_exception(), title_key);
    co_return;
  }
  // The busy state is tested again because another operation may have started while the dialog and
  // the file picker were open. A null file means that none was picked.
  if (!picked || c->busy()) co_return;
  std::optional<std::vector<std::string>> document_ids;
  // An empty list is passed on as no value: {} becomes nullopt, while {"a", "b"} goes through
  // unchanged.
  if (!ids->empty()) document_ids = std::move(*ids);
  // Busy from here: the file is read and prepared by the controller's
  // operation, which finishes even if the page is left.
  auto booking = c->import_stock_csv_file(inventory, std::move(picked), std::move(document_ids), stock->id);
  const bool booked = co_await std::move(booking);
  (void)booked;
}

}  // namespace app
