// The state of the stock picker dialogs: their own stock tree (shared with
// nothing), loaded through the caller's loaders, the full path names of the
// stocks ("Central/Shelf 2/Box 7"), the single selection or the set of
// checked stocks. Loader failures are absorbed: a failed level is an empty
// level. No GTK; the dialog rebuilds on `on_changed`.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/controller/apps/workspace/warehouses/stock_tree_node.h"
#include "app/core/async/task.h"
#include "app/core/async/ui_scope.h"
#include "app/core/async/work.h"

namespace app {

using StockListLoader = std::function<Task<std::vector<Stock>>()>;
using StockLevelLoader = std::function<Task<std::vector<Stock>>(std::string parent_id)>;
using StockPredicate = std::function<bool(const Stock&)>;

struct StockPickerSetup {
  StockListLoader load_top;
  StockLevelLoader load_children;  // none: nothing can be expanded
  StockLevelLoader load_subtree;   // the multi picker's branch checking
  StockPredicate filter;           // shown only when it accepts, at every level
  StockPredicate can_select;       // confirming only while it accepts the selection
  bool top_level_only = false;
  bool auto_expand_top_level = false;
};

struct StockPickResult {
  std::string full_path_name;
  Stock stock;
  bool operator==(const StockPickResult&) const = default;
};

class StockPickerModel {
 public:
  // Where its operations (Work) run: they end with it, never with the view
  // that started them.
  UiScope& work_scope() noexcept { return scope_; }
  explicit StockPickerModel(StockPickerSetup setup) : setup_(std::move(setup)) {}

  // The top level (and with automatic expansion the whole tree).
  Work<void> load();
  Work<void> toggle(StockNodePtr node);
  void select(StockNodePtr node);
  // Checks (with its whole branch) or unchecks a stock.
  Work<void> toggle_check(StockNodePtr node);

  bool loading() const noexcept { return loading_; }
  const StockNodes& roots() const noexcept { return roots_; }
  StockNodes visible() const { return flat_visible_stock_nodes(roots_); }
  const StockNodePtr& selected() const noexcept { return selected_; }
  bool can_confirm() const;
  bool is_checked(const std::string& stock_id) const { return checked_.count(stock_id) > 0; }
  std::size_t checked_count() const noexcept { return checked_.size(); }
  // Every checked stock in tree order, collapsed branches included.
  std::vector<StockPickResult> checked_results() const;
  std::string full_path_name(const Stock& stock) const;
  bool top_level_only() const noexcept { return setup_.top_level_only; }

  std::function<void()> on_changed;

 private:
  StockNodes make_children(const StockTreeNode& parent, const std::vector<Stock>& stocks);
  std::vector<Stock> filtered(std::vector<Stock> stocks) const;
  // A failed level is an empty level.
  Task<void> load_children(StockNodePtr node);
  Task<void> expand_recursively(StockNodePtr node);
  void uncheck_recursive(const StockTreeNode& node);
  void changed();

  StockPickerSetup setup_;
  StockNodes roots_;
  bool loading_ = true;
  StockNodePtr selected_;
  std::set<std::string> checked_;
  std::map<std::string, std::string> full_paths_;
  UiScope scope_;  // last: dies first
};

}  // namespace app
