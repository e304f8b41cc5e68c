// The warehouse screen's state: the stock tree (StockTreeController) and the
// product balances of the selected stock or the merged balances of the
// ticked ones. No GTK.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/controller/apps/workspace/warehouses/stock_tree_controller.h"
#include "app/core/async/generation.h"
#include "app/core/async/work.h"
#include "app/domain/entities/product.h"
#include "app/domain/entities/ws_stock.h"

namespace app {

class ProductsUseCases;
class PlatformFile;

// What the warehouse screen reaches beyond the stock tree.
struct WsStockListEnvironment : StockTreeEnvironment {
  std::function<ProductsUseCases*()> products;
  // The id of the signed-in user, who is the acting user of every booking;
  // fails when nobody is signed in.
  std::function<Task<std::string>()> acting_user_id;
  // A booking's batch answer: a warning or an information text.
  std::function<void(bool warning, std::string text)> show_notice;
  // An error shown as it is written (a text, not a key).
  std::function<void(std::string text)> show_error_text;
};

// The application's services, found in the locator.
WsStockListEnvironment ws_stock_list_environment();

// Balances merged by product id in first-seen order: the first line of a
// product stays, with the exact sum of every line's balance (a balance that
// is no number counts as 0). A product seen once keeps its text unchanged.
std::vector<StockProductEntry> merge_stock_balances(const std::vector<StockProductEntry>& lines);

// The balances panel's lines: ticked lines first (filtered or not), then the
// unticked lines that pass the filter, each in the products' order.
bool stock_product_matches(const StockProductEntry& line, const std::string& lower_filter);
std::vector<StockProductEntry> stock_product_display_lines(const std::vector<StockProductEntry>& products,
                                                           const std::set<std::string>& ticked,
                                                           const std::string& filter);

class WsStockListController : public StockTreeController {
 public:
  static constexpr const char* kTreeRegion = "ws_stock_tree";
  static constexpr const char* kToolbarRegion = "ws_stock_toolbar";
  static constexpr const char* kProductsRegion = "ws_stock_products";

  WsStockListController(AppearanceNotifier& appearance, WsStockListEnvironment env);
  ~WsStockListController() override;

  bool is_multi_stock_mode() const { return ticked_stocks().size() > 1; }

  // With no stock ticked the selected stock's balances, else the merged
  // balances of the ticked stocks.
  Work<void> refresh_products();
  void set_product_ticked(const std::string& product_id, bool ticked);
  void tick_products(const std::vector<std::string>& product_ids);
  void untick_all_products();

  // Bookings. Each reads the acting user first, keeps the controller busy
  // until the balances are reloaded, shows what the server did and gives
  // true; a failure is shown and gives false. Partly refused batches are
  // done (their warning names the count and the errors).
  Work<bool> add_product_to_stock(std::optional<std::vector<std::string>> document_ids,
                                  std::optional<std::string> note, std::string product_id,
                                  std::string quantity, std::string stock_id);
  Work<bool> inventory_stock(std::optional<std::vector<std::string>> document_ids,
                             std::optional<std::string> note, StockQuantities items, std::string stock_id);
  Work<bool> move_product(std::optional<std::vector<std::string>> document_ids, std::string from_stock_id,
                          std::optional<std::string> note, StockQuantities items, std::string to_stock_id);
  Work<bool> add_product_csv(std::vector<std::uint8_t> bytes,
                             std::optional<std::vector<std::string>> document_ids, std::string stock_id);
  Work<bool> inventory_csv(std::vector<std::uint8_t> bytes,
                           std::optional<std::vector<std::string>> document_ids, std::string stock_id);
  // A CSV file (nine columns): its header checked and the file rewritten
  // for upload on a worker, then booked as a receipt or, with `inventory`,
  // as an inventory. A wrong header is shown with the expected one
  // ("ws_stock_csv_bad_header") and books nothing. The controller is busy
  // from the start (no second import meanwhile) until the balances are
  // reloaded. A change ("change_stock_import"): leaving the screen does not
  // stop its preparation or booking, and what the server did (or why
  // nothing was done) is told all the same (controller_registry.h).
  Work<bool> import_stock_csv(bool inventory, std::vector<std::uint8_t> bytes,
                              std::optional<std::vector<std::string>> document_ids, std::string stock_id);
  // The same for a picked file, read first (on workers); one over the
  // import limit is refused with "import_file_too_large".
  Work<bool> import_stock_csv_file(bool inventory, std::shared_ptr<PlatformFile> file,
                                   std::optional<std::vector<std::string>> document_ids,
                                   std::string stock_id);

  // The product search's listing: active catalogue products; a failure is
  // shown and answers an empty page.
  Work<PaginatedProducts> list_products(int page, int limit, std::optional<std::string> search);

  // The one stock whose own balances the panel shows, which product
  // operations may book against: the selected stock while nothing is
  // ticked, the ticked stock when exactly one is. None for merged balances.
  std::optional<Stock> balances_stock() const;
  // The stock a receipt (one product or a CSV file) books to: the selected
  // stock while no stock is ticked; none otherwise.
  std::optional<Stock> receipt_stock() const;
  // The stock the transfer and the inventory book against: the one whose
  // balances are shown, while a stock is selected and at most one ticked.
  std::optional<Stock> quantities_stock() const;

  const std::vector<StockProductEntry>& products() const noexcept { return products_; }
  bool products_loading() const noexcept { return products_loading_; }
  // The latest read of the balances failed.
  bool products_load_failed() const noexcept { return products_load_failed_; }
  std::int64_t products_total() const noexcept { return products_total_; }
  std::int64_t products_version() const noexcept { return products_version_; }
  const std::set<std::string>& ticked_products() const noexcept { return ticked_products_; }
  const StockProductEntry* find_product(const std::string& product_id) const;

 protected:
  Task<void> load_rows_for_node(StockNodePtr node) override;
  Task<void> load_rows_for_checked() override;
  void clear_rows() override;

 private:
  // A booking for the acting user; none: a single entry, no batch answer.
  using Booking =
      std::function<Task<std::optional<MoveProductResult>>(WsStocksUseCases&, std::string user_id)>;
  Task<bool> run_booking(Booking booking, std::string warning_key, std::string done_key,
                         std::string failed_key);
  // The file is shared, never copied, down to the request, which is made
  // on a worker.
  Task<bool> book_csv(bool inventory, SharedBytes bytes, std::optional<std::vector<std::string>> document_ids,
                      std::string stock_id);
  // A CSV import from its file (or bytes) to its answer, busy throughout.
  Task<bool> run_csv_import(bool inventory, std::shared_ptr<PlatformFile> file,
                            std::vector<std::uint8_t> bytes,
                            std::optional<std::vector<std::string>> document_ids, std::string stock_id);
  Task<void> load_products_for_node(StockNodePtr node);
  Task<void> load_products_for_checked();
  // Starts a load: the answers of every earlier one are no longer current.
  Generation::Ticket begin_products_load();
  void clear_products();

  std::vector<StockProductEntry> products_;
  bool products_loading_ = false;
  bool products_load_failed_ = false;
  std::int64_t products_total_ = 0;
  std::int64_t products_version_ = 0;
  std::set<std::string> ticked_products_;
  Generation products_generation_;
  WsStockListEnvironment ws_env_;
};

}  // namespace app
