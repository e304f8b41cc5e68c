// The warehouse screen's state: the stock tree (StockTreeController) and the
// product balances of the selected stock or the merged balances of the
// ticked ones. No GTK.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/controller/apps/workspace/warehouses/stock_tree_controller.h"
#include "app/domain/entities/ws_stock.h"

namespace app {

using WsStockListEnvironment = StockTreeEnvironment;

inline WsStockListEnvironment ws_stock_list_environment() {
  return stock_tree_environment();
}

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
  Task<void> refresh_products();
  void set_product_ticked(const std::string& product_id, bool ticked);
  void tick_products(const std::vector<std::string>& product_ids);
  void untick_all_products();

  // The one stock whose own balances the panel shows, which product
  // operations may book against: the selected stock while nothing is
  // ticked, the ticked stock when exactly one is. None for merged balances.
  std::optional<Stock> balances_stock() const;

  const std::vector<StockProductEntry>& products() const noexcept { return products_; }
  bool products_loading() const noexcept { return products_loading_; }
  std::int64_t products_total() const noexcept { return products_total_; }
  std::int64_t products_version() const noexcept { return products_version_; }
  const std::set<std::string>& ticked_products() const noexcept { return ticked_products_; }
  const StockProductEntry* find_product(const std::string& product_id) const;

 protected:
  Task<void> load_rows_for_node(StockNodePtr node) override;
  Task<void> load_rows_for_checked() override;
  void clear_rows() override;

 private:
  Task<void> load_products_for_node(StockNodePtr node);
  Task<void> load_products_for_checked();
  void clear_products();

  std::vector<StockProductEntry> products_;
  bool products_loading_ = false;
  std::int64_t products_total_ = 0;
  std::int64_t products_version_ = 0;
  std::set<std::string> ticked_products_;
};

}  // namespace app
