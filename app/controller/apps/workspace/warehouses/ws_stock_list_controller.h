// The warehouse screen's state: the workspace's stock tree, loaded level by
// level, the selection and the ticked stocks (both kept across reloads), the
// stock operations, and the product balances of the selected stock or the
// merged balances of the ticked ones. No GTK.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/controller/apps/workspace/warehouses/stock_tree_node.h"
#include "app/controller/my_controller.h"
#include "app/core/async/held_task.h"
#include "app/core/async/task.h"
#include "app/core/async/ui_scope.h"
#include "app/domain/entities/org.h"
#include "app/domain/entities/product.h"
#include "app/domain/entities/ws_stock.h"

namespace app {

class WsStocksUseCases;
class OrgsUseCases;
class ProductsUseCases;

// What the controller reaches outside itself.
struct WsStockListEnvironment {
  // Null while the families are not registered.
  std::function<WsStocksUseCases*()> stocks;
  std::function<OrgsUseCases*()> orgs;
  // A server failure, with the fallback message key.
  std::function<void(std::exception_ptr, std::string fallback_key)> show_error;
  // An error or an information text by its key.
  std::function<void(std::string key)> show_error_key;
  std::function<void(std::string event_key)> show_info;
  std::function<ProductsUseCases*()> products;
  // The id of the signed-in user, who is the acting user of every booking;
  // fails when nobody is signed in.
  std::function<Task<std::string>()> acting_user_id;
  // A booking's batch answer: a warning or an information text.
  std::function<void(bool warning, std::string text)> show_notice;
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

class WsStockListController : public MyController {
 public:
  static constexpr const char* kTreeRegion = "ws_stock_tree";
  static constexpr const char* kToolbarRegion = "ws_stock_toolbar";
  static constexpr const char* kProductsRegion = "ws_stock_products";

  WsStockListController(AppearanceNotifier& appearance, WsStockListEnvironment env);
  ~WsStockListController() override;

  void on_init() override;

  // Reloads the tree, keeping expansion, selection and ticks, then the
  // balances. Never fails: failures are shown.
  Task<void> load_tree();
  StockNodes flat_visible_nodes() const { return flat_visible_stock_nodes(roots_); }
  bool is_multi_stock_mode() const { return ticked_.size() > 1; }
  Task<void> toggle_node(StockNodePtr node);
  Task<void> toggle_check(StockNodePtr node);
  Task<void> select_node(StockNodePtr node);
  void select_root();
  StockNodePtr root_node_for_node(const StockTreeNode& node) const;
  // The path of a new stock below `parent` (none: the top level). None when
  // no free number can be told: the level could not be loaded, or the tree
  // itself never was.
  Task<std::optional<std::string>> next_child_path(StockNodePtr parent);
  // next_child_path for a stock about to be created: without a number the
  // create is off, and the user is told so.
  Task<std::optional<std::string>> path_for_new_stock(StockNodePtr parent);

  // Each gives true on success; failures are shown, never thrown.
  Task<bool> create_stock(std::optional<std::string> inn, std::string name, std::string path,
                          bool is_provider = false);
  Task<bool> update_stock(std::string stock_id, std::string name);
  Task<bool> move_stock(std::string stock_id, std::string new_parent_id);
  Task<bool> block_stock(std::string stock_id);
  Task<bool> unblock_stock(std::string stock_id);
  Task<bool> delete_stock(std::string stock_id);

  // Forwarders for the dialogs' loaders and the organisation search.
  Task<std::vector<Org>> search_orgs(std::string query);
  Task<std::vector<Stock>> list_top_stocks();
  Task<std::vector<Stock>> list_child_stocks(std::string parent_id);
  Task<std::vector<Stock>> list_stock_subtree(std::string parent_id);

  // With no stock ticked the selected stock's balances, else the merged
  // balances of the ticked stocks.
  Task<void> refresh_products();
  void set_product_ticked(const std::string& product_id, bool ticked);
  void tick_products(const std::vector<std::string>& product_ids);
  void untick_all_products();

  // Bookings. Each reads the acting user first, keeps the controller busy
  // until the balances are reloaded, shows what the server did and gives
  // true; a failure is shown and gives false. Partly refused batches are
  // done (their warning names the count and the errors).
  Task<bool> add_product_to_stock(std::optional<std::vector<std::string>> document_ids,
                                  std::optional<std::string> note, std::string product_id,
                                  std::string quantity, std::string stock_id);
  Task<bool> inventory_stock(std::optional<std::vector<std::string>> document_ids,
                             std::optional<std::string> note, StockQuantities items, std::string stock_id);
  Task<bool> move_product(std::optional<std::vector<std::string>> document_ids, std::string from_stock_id,
                          std::optional<std::string> note, StockQuantities items, std::string to_stock_id);
  Task<bool> add_product_csv(std::vector<std::uint8_t> bytes,
                             std::optional<std::vector<std::string>> document_ids, std::string stock_id);
  Task<bool> inventory_csv(std::vector<std::uint8_t> bytes,
                           std::optional<std::vector<std::string>> document_ids, std::string stock_id);

  // The product search's listing: active catalogue products; a failure is
  // shown and answers an empty page.
  Task<PaginatedProducts> list_products(int page, int limit, std::optional<std::string> search);
  // None when it cannot be read (nothing is shown).
  Task<std::optional<Product>> get_product(std::string product_id);

  // The one stock whose own balances the panel shows, which product
  // operations may book against: the selected stock while nothing is
  // ticked, the ticked stock when exactly one is. None for merged balances.
  std::optional<Stock> balances_stock() const;

  // The view's actions, run in the controller's own scope.
  void start(Task<void> task);
  // A booking awaited by a dialog: run in the controller's scope, so a
  // dialog closed meanwhile does not cut it short (its busy flag and reload
  // always complete).
  template <typename T>
  Task<T> held(Task<T> work) {
    return held_in(scope_, std::move(work));
  }

  const StockNodes& roots() const noexcept { return roots_; }
  bool tree_loading() const noexcept { return tree_loading_; }
  const StockNodePtr& selected_node() const noexcept { return selected_; }
  bool root_selected() const noexcept { return root_selected_; }
  const std::vector<std::string>& ticked_stocks() const noexcept { return ticked_; }
  bool is_ticked(const std::string& stock_id) const;
  bool busy() const noexcept { return busy_; }
  const std::vector<StockProductEntry>& products() const noexcept { return products_; }
  bool products_loading() const noexcept { return products_loading_; }
  std::int64_t products_total() const noexcept { return products_total_; }
  std::int64_t products_version() const noexcept { return products_version_; }
  const std::set<std::string>& ticked_products() const noexcept { return ticked_products_; }
  const StockProductEntry* find_product(const std::string& product_id) const;

 private:
  using StockRequest = std::function<Task<std::string>(WsStocksUseCases&)>;
  // A booking for the acting user; none: a single entry, no batch answer.
  using Booking =
      std::function<Task<std::optional<MoveProductResult>>(WsStocksUseCases&, std::string user_id)>;
  Task<bool> run_booking(Booking booking, std::string warning_key, std::string done_key,
                         std::string failed_key);
  Task<bool> book_csv(bool inventory, std::vector<std::uint8_t> bytes,
                      std::optional<std::vector<std::string>> document_ids, std::string stock_id);
  Task<bool> run_stock_operation(StockRequest request, std::string done_key, std::string failed_key,
                                 std::optional<std::string> deleted_id = std::nullopt);
  // The node's next level, with its loading flag on meanwhile; the failure, if any.
  Task<std::exception_ptr> load_level(StockNodePtr node);
  Task<void> restore_expansion(StockNodes nodes, std::set<std::string> expanded);
  Task<void> check_and_expand(StockNodePtr node);
  Task<void> refresh_after_change();
  Task<void> load_products_for_node(StockNodePtr node);
  Task<void> load_products_for_checked();
  void tick(const std::string& stock_id);
  void untick(const std::string& stock_id);
  void untick_recursive(const StockTreeNode& node);
  void clear_products();
  void set_busy(bool busy);
  void update_all();
  WsStocksUseCases& stocks();
  void show_error(std::exception_ptr error, const char* fallback_key);

  WsStockListEnvironment env_;
  StockNodes roots_;
  bool tree_loaded_ = false;
  bool tree_loading_ = false;
  StockNodePtr selected_;
  bool root_selected_ = true;
  std::vector<std::string> ticked_;  // insertion order
  bool busy_ = false;
  std::vector<StockProductEntry> products_;
  bool products_loading_ = false;
  std::int64_t products_total_ = 0;
  std::int64_t products_version_ = 0;
  std::set<std::string> ticked_products_;
  UiScope scope_;  // last: dies first
};

}  // namespace app
