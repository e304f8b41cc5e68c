#include "app/controller/apps/workspace/warehouses/ws_stock_list_controller.h"

#include <algorithm>
#include <map>
#include <stdexcept>

#include "app/di/service_locator.h"
#include "app/domain/usecases/orgs_use_cases.h"
#include "app/domain/usecases/ws_stocks_use_cases.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/services/messages/app_tooltip_notifier.h"
#include "app/helpers/utils/validators/unicode_text.h"
#include "app/utils/decimal/decimal.h"

namespace app {
namespace {

bool contains_lower(std::string_view haystack, const std::string& lower_needle) {
  return text::to_lower(haystack).find(lower_needle) != std::string::npos;
}

std::string base_unit_name(const StockProductEntry& line) {
  return line.product_units ? line.product_units->base.name : std::string();
}

}  // namespace

std::vector<StockProductEntry> merge_stock_balances(const std::vector<StockProductEntry>& lines) {
  std::vector<StockProductEntry> merged;
  std::map<std::string, std::size_t> index;
  for (const auto& line : lines) {
    const auto [it, added] = index.emplace(line.product_id, merged.size());
    if (added) {
      merged.push_back(line);
      continue;
    }
    StockProductEntry& first = merged[it->second];
    first.balance =
        (Decimal::parse_or_zero(first.balance) + Decimal::parse_or_zero(line.balance)).to_string();
  }
  return merged;
}

bool stock_product_matches(const StockProductEntry& line, const std::string& f) {
  if (f.empty()) return true;
  return contains_lower(line.product_name, f) || contains_lower(line.product_model, f) ||
         contains_lower(line.product_article, f) || contains_lower(line.manufacturer_name, f) ||
         (line.product_units && contains_lower(base_unit_name(line), f)) || contains_lower(line.balance, f);
}

std::vector<StockProductEntry> stock_product_display_lines(const std::vector<StockProductEntry>& products,
                                                           const std::set<std::string>& ticked,
                                                           const std::string& filter) {
  const std::string f = text::to_lower(filter);
  std::vector<StockProductEntry> lines;
  for (const auto& line : products) {
    if (ticked.count(line.product_id)) lines.push_back(line);
  }
  for (const auto& line : products) {
    if (!ticked.count(line.product_id) && stock_product_matches(line, f)) lines.push_back(line);
  }
  return lines;
}

WsStockListController::WsStockListController(AppearanceNotifier& appearance, WsStockListEnvironment env)
    : StockTreeController(appearance, std::move(env), {kTreeRegion, kToolbarRegion, kProductsRegion}) {}

WsStockListController::~WsStockListController() {
  scope().cancel_all();
}

void WsStockListController::clear_rows() {
  clear_products();
}

Task<void> WsStockListController::load_rows_for_node(StockNodePtr node) {
  return load_products_for_node(std::move(node));
}

Task<void> WsStockListController::load_rows_for_checked() {
  return load_products_for_checked();
}

// --- balances ------------------------------------------------------------------

void WsStockListController::clear_products() {
  products_.clear();
  products_total_ = 0;
  ticked_products_.clear();
  ++products_version_;
}

Task<void> WsStockListController::refresh_products() {
  return refresh_rows();
}

Task<void> WsStockListController::load_products_for_node(StockNodePtr node) {
  products_loading_ = true;
  ticked_products_.clear();
  update({kProductsRegion});
  try {
    auto call = stocks().get_stock_balances(node->stock.id);
    std::vector<StockProductEntry> lines = co_await std::move(call);
    products_ = std::move(lines);
  } catch (...) {
    products_.clear();
    show_error(std::current_exception(), "ws_stock.load_products.failed");
  }
  products_total_ = static_cast<std::int64_t>(products_.size());
  ++products_version_;
  products_loading_ = false;
  update({kProductsRegion});
}

Task<void> WsStockListController::load_products_for_checked() {
  products_loading_ = true;
  ticked_products_.clear();
  update({kProductsRegion});
  try {
    std::vector<StockProductEntry> all;
    const std::vector<std::string> ids = ticked_stocks();
    for (const auto& id : ids) {
      auto call = stocks().get_stock_balances(id);
      std::vector<StockProductEntry> lines = co_await std::move(call);
      all.insert(all.end(), std::make_move_iterator(lines.begin()), std::make_move_iterator(lines.end()));
    }
    products_ = merge_stock_balances(all);
    products_total_ = static_cast<std::int64_t>(products_.size());
    ++products_version_;
  } catch (...) {
    show_error(std::current_exception(), "ws_stock.load_products.failed");
  }
  products_loading_ = false;
  update({kProductsRegion});
}

void WsStockListController::set_product_ticked(const std::string& product_id, bool ticked) {
  if (ticked) {
    ticked_products_.insert(product_id);
  } else {
    ticked_products_.erase(product_id);
  }
  update({kProductsRegion});
}

void WsStockListController::tick_products(const std::vector<std::string>& product_ids) {
  ticked_products_.insert(product_ids.begin(), product_ids.end());
  update({kProductsRegion});
}

void WsStockListController::untick_all_products() {
  ticked_products_.clear();
  update({kProductsRegion});
}

const StockProductEntry* WsStockListController::find_product(const std::string& product_id) const {
  for (const auto& line : products_) {
    if (line.product_id == product_id) return &line;
  }
  return nullptr;
}

std::optional<Stock> WsStockListController::balances_stock() const {
  if (ticked_stocks().empty())
    return selected_node() ? std::optional<Stock>(selected_node()->stock) : std::nullopt;
  if (ticked_stocks().size() == 1) {
    if (auto node = find_stock_node(roots(), ticked_stocks().front())) return node->stock;
  }
  return std::nullopt;
}

}  // namespace app
