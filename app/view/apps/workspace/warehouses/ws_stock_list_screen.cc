/*
 * Turns the stock controller's state into a product table with operation buttons and sets it under
 * the stock tree, inside the frame's layout. The controller is the shared state: ticks and
 * refreshes from the panel go to it, and rebuild() reads products, ticks and load flags back into
 * fresh table rows. The page ties the parts together: a toolbar update re-evaluates the buttons,
 * and opening a row starts a coroutine that shows the product's journal. The page is built on the
 * controller and the layout around the page; teardown goes the other way and leaves the controller
 * in the registry.
 */
#include "app/view/apps/workspace/warehouses/ws_stock_list_screen.h"

#include <algorithm>

#include "app/controller/apps/workspace/journal/journal_stock_quantity.h"
#include "app/controller/apps/workspace/warehouses/stock_operations.h"
#include "app/di/service_locator.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/services/storage/local_storage.h"
#include "app/helpers/widgets/generic_table/table_text_column.h"
#include "app/helpers/widgets/journal/product_journal_dialog.h"
#include "app/view/layouts/frame_context.h"
#include "app/view/layouts/layout.h"

namespace app {
namespace {

constexpr const char* kGreen = "#43A047";
constexpr const char* kBlue = "#1E88E5";
constexpr const char* kAmber = "#FFB300";

// A product without units gives an empty cell.
std::string unit_name(const StockProductEntry& line) {
  return line.product_units ? line.product_units->base.name : std::string();
}

}  // namespace

// --- StockProductsPanel ----------------------------------------------------------

StockProductsPanel::StockProductsPanel(WsStockListController& controller, LocalStorage* storage,
                                       std::function<void(const StockProductEntry&)> open_journal,
                                       StockProductOperations operations)
    : StockRowsPanel(storage),
      controller_(controller),
      open_journal_(std::move(open_journal)),
      operations_(std::move(operations)) {
  // Each button starts without an action; the rebuild() at the end of the constructor hands out
  // the first ones through update_operations().
  const auto button = [this](const char* icon, const char* color, const char* key) {
    auto* b = add_button(icon, color, key);
    b->set_action(nullptr);
    return b;
  };
  add_ = button("list-add-symbolic", kGreen, "ws_stock_add_product");
  transfer_ = button("media-playlist-shuffle-symbolic", kGreen, "ws_stock_transfer");
  inventory_ = button("view-list-symbolic", kBlue, "ws_stock_inventory");
  save_ = button("document-save-symbolic", kAmber, "ws_stock_save_to_file");
  add_csv_ = button("document-open-symbolic", kGreen, "ws_stock_add_product_csv");
  inventory_csv_ = button("x-office-spreadsheet-symbolic", kBlue, "ws_stock_inventory_csv");
  header().show_all();
  // Must follow the button assignments, because update_operations() dereferences all six pointers.
  rebuild();
  show_all();
}

// Receipt and CSV imports need a receipt stock, no ticks and an idle controller; transfer and
// inventory need ticks and a stock with quantities, and do not look at the busy flag. With a
// receipt stock and two ticked rows, for instance, the receipt and both imports are off and saving
// is on.
void StockProductsPanel::update_operations() {
  const bool busy = controller_.busy();
  const bool receipt = controller_.receipt_stock().has_value();
  const bool quantities = controller_.quantities_stock().has_value();
  const bool ticked = !controller_.ticked_products().empty();
  // A handler that was not supplied counts as a condition not met: the button then gets an empty
  // action, whatever the controller's state.
  const auto set = [](StockToolbarButton* button, bool on, const std::function<void()>& run) {
    button->set_action(on && run ? run : std::function<void()>());
  };
  set(add_, receipt && !ticked && !busy, operations_.add);
  set(transfer_, quantities && ticked, operations_.transfer);
  set(inventory_, quantities && ticked, operations_.inventory);
  set(save_, ticked, operations_.save);
  set(add_csv_, receipt && !ticked && !busy, operations_.add_csv);
  set(inventory_csv_, receipt && !ticked && !busy, operations_.inventory_csv);
}

std::vector<StockProductEntry> StockProductsPanel::ticked_lines() const {
  const auto& ticked = controller_.ticked_products();
  return ticked_stock_lines(controller_.products(), std::vector<std::string>(ticked.begin(), ticked.end()));
}

// With 40 products the text is "40"; with a filter that 3 of them pass it is "3/40". The ticks are
// left out of the call, unlike in rebuild(), so the number depends on the filter alone.
std::string StockProductsPanel::count_text() const {
  const std::string total = std::to_string(controller_.products_total());
  if (filter().empty()) return total;
  const auto passing = stock_product_display_lines(controller_.products(), {}, filter()).size();
  return std::to_string(passing) + "/" + total;
}

void StockProductsPanel::rebuild() {
  shown_ = stock_product_display_lines(controller_.products(), controller_.ticked_products(), filter());

  Content c;
  c.table_id = kTableId;
  c.columns.push_back(TableColumn::check_column());
  c.columns.push_back(table_text_column("name", "admin_product_name", 200, 120));
  c.columns.push_back(table_text_column("model", "ws_stock_col_model", 150, 100));
  c.columns.push_back(table_text_column("article", "admin_product_article", 130, 90));
  c.columns.push_back(table_text_column("manufacturer", "admin_product_manufacturer", 160, 100));
  c.columns.push_back(table_text_column("unit", "ws_stock_col_unit", 90, 60));
  c.columns.push_back(table_text_column("balance", "ws_stock_quantity", 110, 80));

  // Built once and shared by the rows of every rebuild. The row values below are matched by
  // position, so a new column needs its field here, its value at the same place there, and its
  // entry in c.columns.
  static const auto fields =
      TableFields::make({"check", "name", "model", "article", "manufacturer", "unit", "balance"});
  auto rows = std::make_shared<std::vector<TableRow>>();
  rows->reserve(shown_.size());
  for (const auto& line : shown_) {
    TableRow row(fields, std::vector<std::optional<std::string>>{"", line.product_name, line.product_model,
                                                                 line.product_article, line.manufacturer_name,
                                                                 unit_name(line),
                                                                 *format_journal_quantity(line.balance)});
    // The product id is the row's identity: tick() hands the key to the controller as a product
    // id, and open() looks the product up by it.
    row.key = line.product_id;
    row.checked = controller_.ticked_products().count(line.product_id) > 0;
    rows->push_back(std::move(row));
  }
  c.rows = std::move(rows);
  c.loading = controller_.products_loading();
  c.failed = controller_.products_load_failed();
  // An empty table has two causes: a node is selected but has no products, or nothing is selected
  // yet and the user is told to select.
  c.empty_text = tr(TrKey(controller_.selected_node() ? "ws_stock_no_products" : "ws_stock_select_hint"));
  c.count = count_text();
  c.version = controller_.products_version();
  c.refresh = [this] { return controller_.refresh_products(); };
  update_operations();
  show(std::move(c));
}

void StockProductsPanel::tick(const std::string& key, bool ticked) {
  controller_.set_product_ticked(key, ticked);
}

// The two directions are not symmetric. Ticking takes only the lines that pass the current filter,
// so 3 ids out of 40 products in the example of count_text(); unticking clears the ticks of all
// products, also those the filter hides.
void StockProductsPanel::tick_all(bool ticked) {
  if (!ticked) {
    controller_.untick_all_products();
    return;
  }
  std::vector<std::string> ids;
  for (const auto& line : stock_product_display_lines(controller_.products(), {}, filter())) {
    ids.push_back(line.product_id);
  }
  controller_.tick_products(ids);
}

// The line is looked up at the moment of opening, so a key whose product has since left the
// controller's list does nothing.
void StockProductsPanel::open(const std::string& key) {
  const StockProductEntry* line = controller_.find_product(key);
  if (line && open_journal_) open_journal_(*line);
}

// --- WsStockListPage ----------------------------------------------------------------

WsStockListPage::WsStockListPage(WsStockListController& controller, LocalStorage* storage,
                                 AppearanceNotifier* appearance)
    : StockTreePage(controller, "ws_nav_warehouses"),
      controller_(controller),
      appearance_(appearance ? *appearance : own_appearance_),
      creator_(appearance_) {
  // The handler gets the line by reference, but journal_flow() takes it by value, so the coroutine
  // keeps its own copy if the list is rebuilt while the dialog is open.
  products_ = std::make_unique<StockProductsPanel>(
      controller_, storage,
      [this](const StockProductEntry& line) { scope().spawn(journal_flow(this, line)); },
      product_operations());
  set_panel(*products_);
  show_all();
}

// The flows use the product creator and the panel: they end before either goes.
WsStockListPage::~WsStockListPage() {
  // The scope belongs to the base class and would outlive this class's members, so it has to be
  // cancelled here.
  scope().cancel_all();
}

void WsStockListPage::rebuild_panel() {
  products_->rebuild();
}

void WsStockListPage::toolbar_updated() {
  // The panel is null until the constructor body has made it; an update before that is skipped,
  // and the panel's own rebuild() sets the buttons.
  if (products_) products_->update_operations();
}

Task<void> WsStockListPage::journal_flow(WsStockListPage* self, StockProductEntry line) {
  ProductJournalArgs args;
  args.product_article = line.product_article;
  args.product_id = line.product_id;
  args.product_model = line.product_model;
  args.product_name = line.product_name;
  // Counted quantities are reconstructed from one stock's own balance; a
  // merged sum belongs to no stock, so the journal then covers all stocks.
  if (auto stock = self->controller_.balances_stock()) {
    // Stock and balance are set together or not at all, so a merged sum is never passed as one
    // stock's balance.
    args.stock_id = stock->id;
    args.stock_balance = line.balance;
  }
  auto shown = show_product_journal_dialog(*self, std::move(args));
  co_await std::move(shown);
}

// --- WsStockListScreen ----------------------------------------------------------

WsStockListScreen::WsStockListScreen(FrameContext& frame)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      controller_(frame.registry.find_or_put<WsStockListController>([&frame] {
        return std::make_unique<WsStockListController>(frame.customizer.notifier(),
                                                       ws_stock_list_environment());
      })) {
  auto& l = ServiceLocator::instance();
  // Without a registered LocalStorage the page and its panel get a null pointer.
  LocalStorage* storage = l.is_registered<LocalStorage>() ? &l.get<LocalStorage>() : nullptr;
  page_ = std::make_unique<WsStockListPage>(controller_, storage, &frame.customizer.notifier());
  // The frame does not scroll: the split shares the height it gives.
  layout_ = std::make_unique<Layout>(frame, *page_, LayoutOptions{.scrollable = false});
  pack_start(*layout_, Gtk::PACK_EXPAND_WIDGET);
  show_all();
}

// The controller stays registered with the route: coming back finds the
// same tree, selection and ticks.
WsStockListScreen::~WsStockListScreen() {
  // The layout was built around a reference to the page, so it goes first, while the page still
  // exists.
  layout_.reset();
  page_.reset();
}

}  // namespace app
