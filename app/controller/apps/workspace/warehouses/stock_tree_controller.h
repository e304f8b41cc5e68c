// The state every screen with a workspace stock tree on top keeps: the tree,
// loaded level by level, the selection and the ticked stocks (both kept
// across reloads), the stock operations and the loaders the stock dialogs
// use. What the screen shows below the tree (balances, supply-plan
// positions) follows every selection, tick and reload through the rows
// hooks. No GTK.
#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/controller/apps/workspace/warehouses/stock_tree_node.h"
#include "app/controller/my_controller.h"
#include "app/core/async/generation.h"
#include "app/core/async/task.h"
#include "app/core/async/ui_scope.h"
#include "app/core/async/work.h"
#include "app/domain/entities/org.h"
#include "app/domain/entities/ws_stock.h"

namespace app {

class WsStocksUseCases;
class OrgsUseCases;

// What a stock tree controller reaches outside itself.
struct StockTreeEnvironment {
  // Null while the families are not registered.
  std::function<WsStocksUseCases*()> stocks;
  std::function<OrgsUseCases*()> orgs;
  // A server failure, with the fallback message key.
  std::function<void(std::exception_ptr, std::string fallback_key)> show_error;
  // An error or an information text by its key.
  std::function<void(std::string key)> show_error_key;
  std::function<void(std::string event_key)> show_info;
  // A red snack bar on the screen itself, not through the pop-up notifier
  // (no title, nothing logged); nobody sees it once the screen is gone.
  std::function<void(std::string text)> show_screen_error;
};

// The application's services, found in the locator.
StockTreeEnvironment stock_tree_environment();

// The region ids a stock tree screen rebuilds.
struct StockTreeRegions {
  const char* tree;
  const char* toolbar;  // the page header's refresh and the stock toolbar
  const char* rows;     // what the screen shows below the tree
};

class StockTreeController : public MyController {
 public:
  // Where its operations (Work) run: they end with it, never with the view
  // that started them.
  UiScope& work_scope() noexcept { return scope_; }
  StockTreeController(AppearanceNotifier& appearance, StockTreeEnvironment env, StockTreeRegions regions);
  ~StockTreeController() override;

  void on_init() override;
  // As the page header's refresh does.
  void reload_after_change() override { scope_.spawn(load_tree()); }

  // Reloads the tree, keeping expansion, selection and ticks, then the
  // rows. Never fails: failures are shown. Only the latest reload sets the
  // tree and lowers the loading mark; an earlier one answering after it
  // changes nothing.
  Work<void> load_tree();
  StockNodes flat_visible_nodes() const { return flat_visible_stock_nodes(roots_); }
  Work<void> toggle_node(StockNodePtr node);
  Work<void> toggle_check(StockNodePtr node);
  Work<void> select_node(StockNodePtr node);
  void select_root();
  StockNodePtr root_node_for_node(const StockTreeNode& node) const;
  // The path of a new stock below `parent` (none: the top level). None when
  // no free number can be told: the level could not be loaded, or the tree
  // itself never was.
  Work<std::optional<std::string>> next_child_path(StockNodePtr parent);
  // next_child_path for a stock about to be created: without a number the
  // create is off, and the user is told so.
  Work<std::optional<std::string>> path_for_new_stock(StockNodePtr parent);

  // Each gives true on success; failures are shown, never thrown.
  Work<bool> create_stock(std::optional<std::string> inn, std::string name, std::string path,
                          bool is_provider = false);
  Work<bool> update_stock(std::string stock_id, std::string name);
  Work<bool> move_stock(std::string stock_id, std::string new_parent_id);
  Work<bool> block_stock(std::string stock_id);
  Work<bool> unblock_stock(std::string stock_id);
  Work<bool> delete_stock(std::string stock_id);

  // Forwarders for the dialogs' loaders and the organisation search.
  Work<std::vector<Org>> search_orgs(std::string query);
  Work<std::vector<Stock>> list_top_stocks();
  Work<std::vector<Stock>> list_child_stocks(std::string parent_id);
  Work<std::vector<Stock>> list_stock_subtree(std::string parent_id);

  // With stocks ticked the rows of all ticked stocks, else those of the
  // selected stock; nothing without either.
  Work<void> refresh_rows();

  const StockTreeRegions& regions() const noexcept { return regions_; }
  const StockNodes& roots() const noexcept { return roots_; }
  bool tree_loading() const noexcept { return tree_loading_; }
  const StockNodePtr& selected_node() const noexcept { return selected_; }
  bool root_selected() const noexcept { return root_selected_; }
  const std::vector<std::string>& ticked_stocks() const noexcept { return ticked_; }
  bool is_ticked(const std::string& stock_id) const;
  bool busy() const noexcept { return busy_; }

 protected:
  // The rows of one stock, of every ticked stock, and none at all.
  virtual Task<void> load_rows_for_node(StockNodePtr node) = 0;
  virtual Task<void> load_rows_for_checked() = 0;
  virtual void clear_rows() = 0;

  void set_busy(bool busy);
  void show_error(std::exception_ptr error, const char* fallback_key);
  const StockTreeEnvironment& env() const noexcept { return env_; }
  WsStocksUseCases& stocks();
  // Derived controllers cancel it first thing in their destructor, so no
  // task resumes against their members once those are gone.
  UiScope& scope() noexcept { return scope_; }

 private:
  using StockRequest = std::function<Task<std::string>(WsStocksUseCases&)>;
  Task<bool> run_stock_operation(StockRequest request, std::string done_key, std::string failed_key,
                                 std::optional<std::string> deleted_id = std::nullopt);
  // The node's next level, with its loading flag on meanwhile; the failure, if any.
  Task<std::exception_ptr> load_level(StockNodePtr node);
  Task<void> restore_expansion(StockNodes nodes, std::set<std::string> expanded);
  Task<void> check_and_expand(StockNodePtr node);
  Task<void> refresh_after_change();
  void tick(const std::string& stock_id);
  void untick(const std::string& stock_id);
  void untick_recursive(const StockTreeNode& node);
  void update_all();

  StockTreeEnvironment env_;
  StockTreeRegions regions_;
  StockNodes roots_;
  bool tree_loaded_ = false;
  bool tree_loading_ = false;
  StockNodePtr selected_;
  bool root_selected_ = true;
  std::vector<std::string> ticked_;  // insertion order
  bool busy_ = false;
  Generation tree_reads_;
  UiScope scope_;  // last: dies first
};

}  // namespace app
