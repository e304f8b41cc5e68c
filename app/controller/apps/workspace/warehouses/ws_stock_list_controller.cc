#include "app/controller/apps/workspace/warehouses/ws_stock_list_controller.h"

#include <algorithm>
#include <map>
#include <stdexcept>

#include "app/controller/apps/workspace/warehouses/stock_operations.h"
#include "app/di/service_locator.h"
#include "app/domain/usecases/orgs_use_cases.h"
#include "app/domain/usecases/products_use_cases.h"
#include "app/domain/usecases/ws_stocks_use_cases.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/services/messages/app_tooltip_notifier.h"
#include "app/helpers/utils/validators/unicode_text.h"
#include "app/utils/decimal/decimal.h"

namespace app {
namespace {

AppTooltipNotifier* tooltip_notifier() {
  auto& l = ServiceLocator::instance();
  return l.is_registered<AppTooltipNotifier>() ? &l.get<AppTooltipNotifier>() : nullptr;
}

template <typename T>
T* registered() {
  auto& l = ServiceLocator::instance();
  return l.is_registered<T>() ? &l.get<T>() : nullptr;
}

std::string lower(std::string_view utf8) {
  std::string out;
  text::to_lower(icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), utf8.size()))).toUTF8String(out);
  return out;
}

bool contains_lower(std::string_view haystack, const std::string& lower_needle) {
  return lower(haystack).find(lower_needle) != std::string::npos;
}

std::string base_unit_name(const StockProductEntry& line) {
  return line.product_units ? line.product_units->base.name : std::string();
}

Task<std::optional<MoveProductResult>> as_batch(Task<MoveProductResult> call) {
  MoveProductResult result = co_await std::move(call);
  co_return result;
}

Task<std::optional<MoveProductResult>> as_single(Task<std::string> call) {
  std::string entry = co_await std::move(call);
  (void)entry;
  co_return std::nullopt;
}

}  // namespace

WsStockListEnvironment ws_stock_list_environment() {
  WsStockListEnvironment env;
  env.stocks = [] { return registered<WsStocksUseCases>(); };
  env.orgs = [] { return registered<OrgsUseCases>(); };
  env.show_error = [](std::exception_ptr error, std::string key) {
    if (auto* n = tooltip_notifier()) n->show_error_from_exception(error, key);
  };
  env.show_error_key = [](std::string key) {
    if (auto* n = tooltip_notifier()) n->show_error_text(tr(TrKey(key)));
  };
  env.show_info = [](std::string key) {
    if (auto* n = tooltip_notifier()) n->show_event(key);
  };
  env.products = [] { return registered<ProductsUseCases>(); };
  env.acting_user_id = [] { return signed_in_user_id(); };
  env.show_notice = [](bool warning, std::string text) {
    if (auto* n = tooltip_notifier())
      n->show_resolved({warning ? AppMessageStatus::warn : AppMessageStatus::info, std::move(text)});
  };
  return env;
}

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
  const std::string f = lower(filter);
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
    : MyController(appearance), env_(std::move(env)), scope_([](std::exception_ptr error) {
        // The operations show their own failures.
        (void)error;
      }) {}

WsStockListController::~WsStockListController() = default;

void WsStockListController::on_init() {
  MyController::on_init();
  scope_.spawn(load_tree());
}

void WsStockListController::start(Task<void> task) {
  scope_.spawn(std::move(task));
}

WsStocksUseCases& WsStockListController::stocks() {
  WsStocksUseCases* use_cases = env_.stocks ? env_.stocks() : nullptr;
  if (!use_cases) throw std::logic_error("the workspace stocks are not registered");
  return *use_cases;
}

void WsStockListController::show_error(std::exception_ptr error, const char* fallback_key) {
  if (env_.show_error) env_.show_error(error, fallback_key);
}

void WsStockListController::update_all() {
  update({kTreeRegion, kProductsRegion, kToolbarRegion});
}

void WsStockListController::set_busy(bool busy) {
  busy_ = busy;
  update({kToolbarRegion});
}

bool WsStockListController::is_ticked(const std::string& stock_id) const {
  return std::find(ticked_.begin(), ticked_.end(), stock_id) != ticked_.end();
}

void WsStockListController::tick(const std::string& stock_id) {
  if (!is_ticked(stock_id)) ticked_.push_back(stock_id);
}

void WsStockListController::untick(const std::string& stock_id) {
  ticked_.erase(std::remove(ticked_.begin(), ticked_.end(), stock_id), ticked_.end());
}

void WsStockListController::untick_recursive(const StockTreeNode& node) {
  untick(node.stock.id);
  if (!node.children) return;
  for (const auto& child : *node.children) untick_recursive(*child);
}

// --- the tree ------------------------------------------------------------------

Task<void> WsStockListController::load_tree() {
  std::set<std::string> expanded;
  std::function<void(const StockNodes&)> collect = [&](const StockNodes& nodes) {
    for (const auto& node : nodes) {
      if (!node->expanded) continue;
      expanded.insert(node->stock.id);
      if (node->children) collect(*node->children);
    }
  };
  collect(roots_);
  const std::optional<std::string> selected_id =
      selected_ ? std::optional<std::string>(selected_->stock.id) : std::nullopt;
  const std::vector<std::string> ticked_before = ticked_;
  const bool root_was_selected = root_selected_;

  tree_loading_ = true;
  update({kTreeRegion, kToolbarRegion});
  try {
    auto call = stocks().list_top_level_stocks();
    std::vector<Stock> top = co_await std::move(call);
    StockNodes roots = make_stock_nodes(top);
    if (!expanded.empty()) {
      auto restore = restore_expansion(roots, expanded);
      co_await std::move(restore);
    }
    roots_ = std::move(roots);
    tree_loaded_ = true;
    selected_.reset();
    root_selected_ = true;
    ticked_.clear();
    if (!root_was_selected && selected_id) {
      if (auto found = find_stock_node(roots_, *selected_id)) {
        selected_ = found;
        root_selected_ = false;
      }
    }
    if (!ticked_before.empty()) {
      // Tree order; stocks no longer loaded are dropped.
      const std::set<std::string> wanted(ticked_before.begin(), ticked_before.end());
      walk_loaded_stock_nodes(roots_, [&](const StockNodePtr& node) {
        if (wanted.count(node->stock.id)) ticked_.push_back(node->stock.id);
      });
    }
  } catch (...) {
    show_error(std::current_exception(), "ws_stock.load_tree.failed");
  }
  tree_loading_ = false;
  update_all();
  auto refresh = refresh_after_change();
  co_await std::move(refresh);
}

Task<void> WsStockListController::restore_expansion(StockNodes nodes, std::set<std::string> expanded) {
  for (const auto& node : nodes) {
    if (!expanded.count(node->stock.id)) continue;
    if (!node->children) {
      try {
        auto call = stocks().list_next_level_stocks(node->stock.id);
        std::vector<Stock> level = co_await std::move(call);
        node->children = make_stock_nodes(level);
      } catch (...) {
        node->children.emplace();
      }
    }
    node->expanded = true;
    if (!node->children->empty()) {
      auto inner = restore_expansion(*node->children, expanded);
      co_await std::move(inner);
    }
  }
}

Task<std::exception_ptr> WsStockListController::load_level(StockNodePtr node) {
  node->loading = true;
  update({kTreeRegion});
  std::exception_ptr failure;
  try {
    auto call = stocks().list_next_level_stocks(node->stock.id);
    std::vector<Stock> level = co_await std::move(call);
    node->children = make_stock_nodes(level);
  } catch (...) {
    failure = std::current_exception();
  }
  node->loading = false;
  co_return failure;
}

Task<void> WsStockListController::toggle_node(StockNodePtr node) {
  if (!node) co_return;
  if (node->expanded) {
    node->expanded = false;
    update({kTreeRegion});
    co_return;
  }
  if (!node->children) {
    auto load = load_level(node);
    std::exception_ptr failure = co_await std::move(load);
    if (failure) {
      node->children.emplace();
      show_error(failure, "ws_stock.load_children.failed");
    }
  }
  node->expanded = true;
  update({kTreeRegion});
}

Task<void> WsStockListController::toggle_check(StockNodePtr node) {
  if (!node) co_return;
  if (is_ticked(node->stock.id)) {
    untick_recursive(*node);
    update({kTreeRegion});
  } else {
    tick(node->stock.id);
    update({kTreeRegion});
    auto build = check_and_expand(node);
    co_await std::move(build);
  }
  auto refresh = refresh_after_change();
  co_await std::move(refresh);
}

Task<void> WsStockListController::check_and_expand(StockNodePtr node) {
  node->loading = true;
  update({kTreeRegion});
  try {
    auto call = stocks().list_stock_subtree(node->stock.id);
    std::vector<Stock> subtree = co_await std::move(call);
    // The answer follows the tick as it is now: a branch unticked while it
    // loaded gets its stocks, but none of them ticked.
    const bool still_ticked = is_ticked(node->stock.id);
    build_stock_subtree(*node, group_stocks_by_parent_path(subtree),
                        [&](const StockTreeNode&, StockTreeNode& child) {
                          if (still_ticked) tick(child.stock.id);
                        });
  } catch (...) {
    if (!node->children) node->children.emplace();
    show_error(std::current_exception(), "ws_stock.load_children.failed");
  }
  node->loading = false;
  update({kTreeRegion});
}

Task<void> WsStockListController::select_node(StockNodePtr node) {
  if (!node) co_return;
  selected_ = node;
  root_selected_ = false;
  update({kTreeRegion, kToolbarRegion});
  if (ticked_.empty()) {
    auto load = load_products_for_node(node);
    co_await std::move(load);
  } else {
    auto load = load_products_for_checked();
    co_await std::move(load);
  }
}

void WsStockListController::select_root() {
  selected_.reset();
  root_selected_ = true;
  ticked_.clear();
  clear_products();
  update({kTreeRegion, kToolbarRegion, kProductsRegion});
}

StockNodePtr WsStockListController::root_node_for_node(const StockTreeNode& node) const {
  const std::string& path = node.stock.path;
  const std::string first = path.substr(0, path.find('.'));
  for (const auto& root : roots_) {
    if (root->stock.path == first) return root;
  }
  return nullptr;
}

Task<std::optional<std::string>> WsStockListController::next_child_path(StockNodePtr parent) {
  if (!parent) {
    if (!tree_loaded_) co_return std::nullopt;
    co_return next_stock_path("", roots_);
  }
  if (!parent->children) {
    // Numbering against an unknown level would reuse a taken path; a level
    // that fails stays unloaded so the next try asks again.
    auto load = load_level(parent);
    std::exception_ptr failure = co_await std::move(load);
    update({kTreeRegion});
    if (failure) co_return std::nullopt;
  }
  co_return next_stock_path(parent->stock.path + ".", *parent->children);
}

Task<std::optional<std::string>> WsStockListController::path_for_new_stock(StockNodePtr parent) {
  auto numbering = next_child_path(std::move(parent));
  std::optional<std::string> path = co_await std::move(numbering);
  if (!path && env_.show_error_key) env_.show_error_key("ws_stock_next_path_failed");
  co_return path;
}

// --- stock operations ----------------------------------------------------------

Task<bool> WsStockListController::run_stock_operation(StockRequest request, std::string done_key,
                                                      std::string failed_key,
                                                      std::optional<std::string> deleted_id) {
  set_busy(true);
  try {
    auto call = request(stocks());
    std::string answer = co_await std::move(call);
    (void)answer;
  } catch (...) {
    show_error(std::current_exception(), failed_key.c_str());
    set_busy(false);
    co_return false;
  }
  if (env_.show_info) env_.show_info(done_key);
  if (deleted_id && selected_ && selected_->stock.id == *deleted_id) {
    selected_.reset();
    clear_products();
  }
  auto reload = load_tree();
  co_await std::move(reload);
  set_busy(false);
  co_return true;
}

Task<bool> WsStockListController::create_stock(std::optional<std::string> inn, std::string name,
                                               std::string path, bool is_provider) {
  std::string trimmed = text::trim(name);
  if (trimmed.empty()) {
    if (env_.show_error_key) env_.show_error_key("ws_stock_name_required");
    co_return false;
  }
  StockRequest request = [inn = inn.value_or(""), trimmed, path, is_provider](WsStocksUseCases& s) {
    return s.create_stock(inn, trimmed, path, is_provider);
  };
  auto run = run_stock_operation(std::move(request), "ws_stock.created", "ws_stock.create.failed");
  const bool done = co_await std::move(run);
  co_return done;
}

Task<bool> WsStockListController::update_stock(std::string stock_id, std::string name) {
  std::string trimmed = text::trim(name);
  if (trimmed.empty()) {
    if (env_.show_error_key) env_.show_error_key("ws_stock_name_required");
    co_return false;
  }
  StockRequest request = [stock_id, trimmed](WsStocksUseCases& s) {
    return s.update_stock(stock_id, trimmed);
  };
  auto run = run_stock_operation(std::move(request), "ws_stock.updated", "ws_stock.update.failed");
  const bool done = co_await std::move(run);
  co_return done;
}

Task<bool> WsStockListController::move_stock(std::string stock_id, std::string new_parent_id) {
  StockRequest request = [stock_id, new_parent_id](WsStocksUseCases& s) {
    return s.move_stock(stock_id, new_parent_id);
  };
  return run_stock_operation(std::move(request), "ws_stock.moved", "ws_stock.move.failed");
}

Task<bool> WsStockListController::block_stock(std::string stock_id) {
  StockRequest request = [stock_id](WsStocksUseCases& s) { return s.block_stock(stock_id); };
  return run_stock_operation(std::move(request), "ws_stock.blocked", "ws_stock.block.failed");
}

Task<bool> WsStockListController::unblock_stock(std::string stock_id) {
  StockRequest request = [stock_id](WsStocksUseCases& s) { return s.unblock_stock(stock_id); };
  return run_stock_operation(std::move(request), "ws_stock.unblocked", "ws_stock.unblock.failed");
}

Task<bool> WsStockListController::delete_stock(std::string stock_id) {
  StockRequest request = [stock_id](WsStocksUseCases& s) { return s.delete_stock(stock_id); };
  return run_stock_operation(std::move(request), "ws_stock.deleted", "ws_stock.delete.failed", stock_id);
}

// --- bookings ------------------------------------------------------------------

Task<bool> WsStockListController::run_booking(Booking booking, std::string warning_key, std::string done_key,
                                              std::string failed_key) {
  set_busy(true);
  std::optional<MoveProductResult> result;
  try {
    if (!env_.acting_user_id) throw std::logic_error("no acting user");
    auto reading = env_.acting_user_id();
    std::string user_id = co_await std::move(reading);
    auto call = booking(stocks(), std::move(user_id));
    result = co_await std::move(call);
  } catch (...) {
    show_error(std::current_exception(), failed_key.c_str());
    set_busy(false);
    co_return false;
  }
  if (result) {
    BatchNotice notice = batch_notice(*result, warning_key, done_key);
    if (env_.show_notice) env_.show_notice(notice.warning, std::move(notice.text));
  } else if (env_.show_info) {
    env_.show_info(done_key);
  }
  auto refresh = refresh_products();
  co_await std::move(refresh);
  set_busy(false);
  co_return true;
}

Task<bool> WsStockListController::add_product_to_stock(std::optional<std::vector<std::string>> document_ids,
                                                       std::optional<std::string> note,
                                                       std::string product_id, std::string quantity,
                                                       std::string stock_id) {
  Booking booking = [=](WsStocksUseCases& s, std::string user_id) {
    JournalReceipt receipt;
    receipt.product_id = product_id;
    receipt.quantity = quantity;
    receipt.stock_dt_id = stock_id;
    receipt.user_id = std::move(user_id);
    receipt.note = note;
    receipt.document_ids = document_ids;
    return as_single(s.create_journal_entry(std::move(receipt)));
  };
  return run_booking(std::move(booking), "", "ws_stock.product_added", "ws_stock.add_product.failed");
}

Task<bool> WsStockListController::inventory_stock(std::optional<std::vector<std::string>> document_ids,
                                                  std::optional<std::string> note, StockQuantities items,
                                                  std::string stock_id) {
  Booking booking = [=](WsStocksUseCases& s, std::string user_id) {
    StockInventory inventory;
    inventory.stock_id = stock_id;
    inventory.quantities = items;
    inventory.user_id = std::move(user_id);
    inventory.note = note;
    inventory.document_ids = document_ids;
    return as_batch(s.inventory_stock(std::move(inventory)));
  };
  return run_booking(std::move(booking), "ws_stock_inventory_partial", "ws_stock_inventory_done",
                     "ws_stock.inventory.failed");
}

Task<bool> WsStockListController::move_product(std::optional<std::vector<std::string>> document_ids,
                                               std::string from_stock_id, std::optional<std::string> note,
                                               StockQuantities items, std::string to_stock_id) {
  Booking booking = [=](WsStocksUseCases& s, std::string user_id) {
    StockTransfer transfer;
    transfer.from_stock_id = from_stock_id;
    transfer.to_stock_id = to_stock_id;
    transfer.quantities = items;
    transfer.user_id = std::move(user_id);
    transfer.note = note;
    transfer.document_ids = document_ids;
    return as_batch(s.move_product(std::move(transfer)));
  };
  return run_booking(std::move(booking), "ws_stock_transfer_partial", "ws_stock_transfer_done",
                     "ws_stock.move_product.failed");
}

Task<bool> WsStockListController::add_product_csv(std::vector<std::uint8_t> bytes,
                                                  std::optional<std::vector<std::string>> document_ids,
                                                  std::string stock_id) {
  return book_csv(false, std::move(bytes), std::move(document_ids), std::move(stock_id));
}

Task<bool> WsStockListController::inventory_csv(std::vector<std::uint8_t> bytes,
                                                std::optional<std::vector<std::string>> document_ids,
                                                std::string stock_id) {
  return book_csv(true, std::move(bytes), std::move(document_ids), std::move(stock_id));
}

Task<bool> WsStockListController::book_csv(bool inventory, std::vector<std::uint8_t> bytes,
                                           std::optional<std::vector<std::string>> document_ids,
                                           std::string stock_id) {
  Booking booking = [=](WsStocksUseCases& s, std::string user_id) {
    StockCsvImport import{bytes, stock_id, std::move(user_id), document_ids};
    return as_batch(inventory ? s.inventory_csv(std::move(import)) : s.add_product_csv(std::move(import)));
  };
  if (inventory) {
    return run_booking(std::move(booking), "ws_stock_csv_inventory_partial", "ws_stock_csv_inventory_done",
                       "ws_stock.inventory_csv.failed");
  }
  return run_booking(std::move(booking), "ws_stock_csv_add_partial", "ws_stock_csv_add_done",
                     "ws_stock.add_product_csv.failed");
}

Task<PaginatedProducts> WsStockListController::list_products(int page, int limit,
                                                             std::optional<std::string> search) {
  try {
    ProductsUseCases* products = env_.products ? env_.products() : nullptr;
    if (!products) throw std::logic_error("the products are not registered");
    auto call = products->list_products(limit, page, std::move(search), true);
    PaginatedProducts answer = co_await std::move(call);
    co_return answer;
  } catch (...) {
    show_error(std::current_exception(), "ws_stock.list_products.failed");
  }
  PaginatedProducts empty;
  empty.page = 1;
  empty.limit = 20;
  co_return empty;
}

Task<std::optional<Product>> WsStockListController::get_product(std::string product_id) {
  try {
    ProductsUseCases* products = env_.products ? env_.products() : nullptr;
    if (!products) co_return std::nullopt;
    auto call = products->get_product(std::move(product_id));
    Product product = co_await std::move(call);
    co_return product;
  } catch (...) {
  }
  co_return std::nullopt;
}

// --- forwarders ----------------------------------------------------------------

Task<std::vector<Org>> WsStockListController::search_orgs(std::string query) {
  const std::string trimmed = text::trim(query);
  if (trimmed.empty()) co_return std::vector<Org>{};
  try {
    OrgsUseCases* orgs = env_.orgs ? env_.orgs() : nullptr;
    if (!orgs) throw std::logic_error("the organisations are not registered");
    auto call = orgs->search_orgs(trimmed, {"ACTIVE"});
    SearchOrgsResult found = co_await std::move(call);
    co_return std::move(found.items);
  } catch (...) {
    show_error(std::current_exception(), "root.fetch_org.failed");
  }
  co_return std::vector<Org>{};
}

Task<std::vector<Stock>> WsStockListController::list_top_stocks() {
  return stocks().list_top_level_stocks();
}

Task<std::vector<Stock>> WsStockListController::list_child_stocks(std::string parent_id) {
  return stocks().list_next_level_stocks(std::move(parent_id));
}

Task<std::vector<Stock>> WsStockListController::list_stock_subtree(std::string parent_id) {
  return stocks().list_stock_subtree(std::move(parent_id));
}

// --- balances ------------------------------------------------------------------

void WsStockListController::clear_products() {
  products_.clear();
  products_total_ = 0;
  ticked_products_.clear();
  ++products_version_;
}

Task<void> WsStockListController::refresh_after_change() {
  if (ticked_.empty() && !selected_) {
    clear_products();
    update({kProductsRegion});
    co_return;
  }
  auto refresh = refresh_products();
  co_await std::move(refresh);
}

Task<void> WsStockListController::refresh_products() {
  if (!ticked_.empty()) {
    auto load = load_products_for_checked();
    co_await std::move(load);
  } else if (selected_) {
    auto load = load_products_for_node(selected_);
    co_await std::move(load);
  }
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
    const std::vector<std::string> ids = ticked_;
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
  if (ticked_.empty()) return selected_ ? std::optional<Stock>(selected_->stock) : std::nullopt;
  if (ticked_.size() == 1) {
    if (auto node = find_stock_node(roots_, ticked_.front())) return node->stock;
  }
  return std::nullopt;
}

}  // namespace app
