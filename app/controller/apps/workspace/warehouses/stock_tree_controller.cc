/*
 * Runs the warehouse stock tree: it loads levels on demand, tracks the selected node and the
 * ticked stocks, and sends stock changes to the use cases. A successful change goes through
 * run_stock_operation(), which reloads the whole tree; load_tree() then restores expansion,
 * selection and ticks by id, since all nodes are new. The rows below the tree follow the ticks if
 * there are any, otherwise the selected node. Work is split by awaits, so state that may have
 * moved on meanwhile, such as a newer tree read or a removed tick, is checked again after the
 * answer.
 */
#include "app/controller/apps/workspace/warehouses/stock_tree_controller.h"

#include <algorithm>
#include <stdexcept>

#include "app/core/navigation/snack_bar_queue.h"
#include "app/di/service_locator.h"
#include "app/domain/usecases/orgs_use_cases.h"
#include "app/domain/usecases/ws_stocks_use_cases.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/services/messages/app_tooltip_notifier.h"
#include "app/helpers/utils/validators/unicode_text.h"

namespace app {
// The services are looked up at each call and not when the environment is built, so one registered
// later is still found. A message whose service is missing is dropped.
StockTreeEnvironment stock_tree_environment() {
  StockTreeEnvironment env;
  env.stocks = [] { return ServiceLocator::instance().find<WsStocksUseCases>(); };
  env.orgs = [] { return ServiceLocator::instance().find<OrgsUseCases>(); };
  env.show_error = [](std::exception_ptr error, std::string key) {
    if (auto* n = ServiceLocator::instance().find<AppTooltipNotifier>())
      n->show_error_from_exception(error, key);
  };
  env.show_error_key = [](std::string key) {
    if (auto* n = ServiceLocator::instance().find<AppTooltipNotifier>()) n->show_error_text(tr(TrKey(key)));
  };
  env.show_info = [](std::string key) {
    if (auto* n = ServiceLocator::instance().find<AppTooltipNotifier>()) n->show_event(key);
  };
  env.show_screen_error = [](std::string text) {
    // An error bar belongs to the screen whose operation raised it.
    if (auto* queue = ServiceLocator::instance().find<SnackBarQueue>())
      queue->show(SnackBar{.message = std::move(text), .style = SnackBarStyle::error});
  };
  return env;
}

StockTreeController::StockTreeController(AppearanceNotifier& appearance, StockTreeEnvironment env,
                                         StockTreeRegions regions)
    : MyController(appearance), env_(std::move(env)), regions_(regions), scope_([](std::exception_ptr error) {
        // The operations show their own failures.
        (void)error;
      }) {}

StockTreeController::~StockTreeController() = default;

void StockTreeController::on_init() {
  MyController::on_init();
  // The first read runs in the controller's own scope, so initialisation does not wait for it.
  scope_.spawn(load_tree());
}

// Either a missing lookup function or a null result ends in the exception, so callers can use the
// reference without a check. Called inside a try block, it is reported like any failed request.
WsStocksUseCases& StockTreeController::stocks() {
  WsStocksUseCases* use_cases = env_.stocks ? env_.stocks() : nullptr;
  if (!use_cases) throw std::logic_error("the workspace stocks are not registered");
  return *use_cases;
}

void StockTreeController::show_error(std::exception_ptr error, const char* fallback_key) {
  if (env_.show_error) env_.show_error(error, fallback_key);
}

// Redraws the three regions together; smaller changes name just the regions they touch.
void StockTreeController::update_all() {
  update({regions_.tree, regions_.rows, regions_.toolbar});
}

void StockTreeController::set_busy(bool busy) {
  busy_ = busy;
  update({regions_.toolbar});
}

// The ticks are a vector because their order matters, so this is a linear search.
bool StockTreeController::is_ticked(const std::string& stock_id) const {
  return std::find(ticked_.begin(), ticked_.end(), stock_id) != ticked_.end();
}

// Keeps the ids unique, which matters when a subtree answer ticks a child that the user had
// already ticked.
void StockTreeController::tick(const std::string& stock_id) {
  if (!is_ticked(stock_id)) ticked_.push_back(stock_id);
}

void StockTreeController::untick(const std::string& stock_id) {
  ticked_.erase(std::remove(ticked_.begin(), ticked_.end(), stock_id), ticked_.end());
}

// Descends through loaded children only, collapsed ones included.
void StockTreeController::untick_recursive(const StockTreeNode& node) {
  untick(node.stock.id);
  if (!node.children) return;
  for (const auto& child : *node.children) untick_recursive(*child);
}

// --- the tree ------------------------------------------------------------------

Work<void> StockTreeController::load_tree() {
  // Taken before the first await, so that of several overlapping reloads only the latest may
  // replace the tree.
  const Generation::Ticket ticket = tree_reads_.next();
  std::set<std::string> expanded;
  // Stops at a collapsed node: expanded nodes hidden beneath it are not remembered and come back
  // collapsed. It is a std::function because the lambda calls itself.
  std::function<void(const StockNodes&)> collect = [&](const StockNodes& nodes) {
    for (const auto& node : nodes) {
      if (!node->expanded) continue;
      expanded.insert(node->stock.id);
      if (node->children) collect(*node->children);
    }
  };
  collect(roots_);
  // The selection and the ticks as they are when the reload starts; they are
  // found again in the new tree.
  const std::optional<std::string> selected_id =
      selected_ ? std::optional<std::string>(selected_->stock.id) : std::nullopt;
  const std::vector<std::string> ticked_before = ticked_;
  const bool root_was_selected = root_selected_;

  tree_loading_ = true;
  update({regions_.tree, regions_.toolbar});
  std::exception_ptr failure;
  StockNodes roots;
  try {
    auto call = stocks().list_top_level_stocks();
    std::vector<Stock> top = co_await std::move(call);
    roots = make_stock_nodes(top);
    // Done on the local roots before they are published, so the tree appears with its former
    // branches already open instead of growing level by level.
    if (!expanded.empty()) {
      auto restore = restore_expansion(roots, expanded);
      co_await std::move(restore);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  // A newer read of the tree started meanwhile: this answer is older than
  // what the user did since (a block, a delete) and changes nothing.
  if (!tree_reads_.is_current(ticket)) co_return;
  // On failure the former tree, selection and ticks all stay as they were.
  if (failure) {
    show_error(failure, "ws_stock.load_tree.failed");
  } else {
    roots_ = std::move(roots);
    tree_loaded_ = true;
    selected_.reset();
    // The root is the default; it remains selected when the former stock is gone or lies in a
    // branch that was not loaded again.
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
  }
  tree_loading_ = false;
  update_all();
  // Selection and ticks may have shrunk, so the rows are brought in line even when the read
  // failed.
  auto refresh = refresh_after_change();
  co_await std::move(refresh);
}

// A level that fails here stays unloaded and collapsed, silently: the next
// expansion asks for it again.
Task<void> StockTreeController::restore_expansion(StockNodes nodes, std::set<std::string> expanded) {
  // Both parameters are copies held in the coroutine frame, so the loop can go on after each await
  // even if the caller's list changes. For expanded ids {A, B} with B below A, A's level is loaded
  // first and B is then found in it.
  for (const auto& node : nodes) {
    if (!expanded.count(node->stock.id)) continue;
    if (!node->children) {
      try {
        auto call = stocks().list_next_level_stocks(node->stock.id);
        std::vector<Stock> level = co_await std::move(call);
        node->children = make_stock_nodes(level);
      } catch (...) {
        // Skips the rest of this node, including expanded stocks below it, and goes on with its
        // siblings.
        continue;
      }
    }
    node->expanded = true;
    if (!node->children->empty()) {
      auto inner = restore_expansion(*node->children, expanded);
      co_await std::move(inner);
    }
  }
}

// Hands the failure back as a value instead of throwing, so the loading mark is cleared on both
// paths and the caller decides how to report it. On failure children is left untouched. The redraw
// after loading is the caller's task.
Task<std::exception_ptr> StockTreeController::load_level(StockNodePtr node) {
  node->loading = true;
  update({regions_.tree});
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

Work<void> StockTreeController::toggle_node(StockNodePtr node) {
  if (!node) co_return;
  if (node->expanded) {
    // The children stay in memory, so the next expansion shows them without a request.
    node->expanded = false;
    update({regions_.tree});
    co_return;
  }
  // A level that cannot be loaded is not an empty one: it stays unloaded
  // and the node collapsed, so the next click asks again.
  if (!node->children) {
    // Once this succeeds, children is set, possibly to an empty list, and the level is not
    // requested again by later clicks.
    auto load = load_level(node);
    std::exception_ptr failure = co_await std::move(load);
    if (failure) {
      update({regions_.tree});
      show_error(failure, "ws_stock.load_children.failed");
      co_return;
    }
  }
  node->expanded = true;
  update({regions_.tree});
}

Work<void> StockTreeController::toggle_check(StockNodePtr node) {
  if (!node) co_return;
  if (is_ticked(node->stock.id)) {
    untick_recursive(*node);
    update({regions_.tree});
  } else {
    // Ticked and drawn before the subtree is requested, so the click has a visible effect at once.
    tick(node->stock.id);
    update({regions_.tree});
    auto build = check_and_expand(node);
    co_await std::move(build);
  }
  // Runs after ticking and unticking alike, and after the subtree has arrived, so the rows cover
  // the whole branch and not just its top stock.
  auto refresh = refresh_after_change();
  co_await std::move(refresh);
}

// Fetches the whole branch in one request instead of level by level. A failure is shown here and
// does not reach toggle_check(), which still refreshes the rows.
Task<void> StockTreeController::check_and_expand(StockNodePtr node) {
  node->loading = true;
  update({regions_.tree});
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
    // The node stays ticked; its level, if never loaded, stays unloaded.
    show_error(std::current_exception(), "ws_stock.load_children.failed");
  }
  node->loading = false;
  update({regions_.tree});
}

Work<void> StockTreeController::select_node(StockNodePtr node) {
  if (!node) co_return;
  // Set before the first await, so the highlight and the toolbar change without waiting for the
  // rows.
  selected_ = node;
  root_selected_ = false;
  update({regions_.tree, regions_.toolbar});
  // Ticks take precedence: while any exist, selecting a node changes the highlight but the rows
  // remain those of the ticked stocks.
  if (ticked_.empty()) {
    auto load = load_rows_for_node(node);
    co_await std::move(load);
  } else {
    auto load = load_rows_for_checked();
    co_await std::move(load);
  }
}

// Clears the ticks as well, because remaining ticks would decide the rows again at the next
// refresh.
void StockTreeController::select_root() {
  selected_.reset();
  root_selected_ = true;
  ticked_.clear();
  clear_rows();
  update({regions_.tree, regions_.toolbar, regions_.rows});
}

// A stock's path starts with its root's path: for "3.1.7" the first part is "3", and the root with
// exactly that path is returned. A path without a dot is compared whole, so a root finds itself.
// Null when no loaded root matches.
StockNodePtr StockTreeController::root_node_for_node(const StockTreeNode& node) const {
  const std::string& path = node.stock.path;
  const std::string first = path.substr(0, path.find('.'));
  for (const auto& root : roots_) {
    if (root->stock.path == first) return root;
  }
  return nullptr;
}

Work<std::optional<std::string>> StockTreeController::next_child_path(StockNodePtr parent) {
  if (!parent) {
    // An empty list of roots could also mean that the tree was never read, so numbering waits for
    // one successful load.
    if (!tree_loaded_) co_return std::nullopt;
    co_return next_stock_path("", roots_);
  }
  if (!parent->children) {
    // Numbering against an unknown level would reuse a taken path; a level
    // that fails stays unloaded so the next try asks again.
    auto load = load_level(parent);
    std::exception_ptr failure = co_await std::move(load);
    // Draws both outcomes, since load_level() clears the loading mark without a redraw.
    update({regions_.tree});
    if (failure) co_return std::nullopt;
  }
  // The dot makes the parent's path a prefix: below "3" the numbering works with "3." and the
  // children already known.
  co_return next_stock_path(parent->stock.path + ".", *parent->children);
}

// Adds the message to next_child_path(), which itself only returns no path. A caller that gets
// nullopt must not create the stock, and need not report it again.
Work<std::optional<std::string>> StockTreeController::path_for_new_stock(StockNodePtr parent) {
  auto numbering = next_child_path(std::move(parent));
  std::optional<std::string> path = co_await std::move(numbering);
  if (!path && env_.show_error_key) env_.show_error_key("ws_stock_next_path_failed");
  co_return path;
}

// --- stock operations ----------------------------------------------------------

Task<bool> StockTreeController::run_stock_operation(StockRequest request, std::string done_key,
                                                    std::string failed_key,
                                                    std::optional<std::string> deleted_id) {
  // Stays set until the reload has finished, so the toolbar does not become free while the old
  // tree is still shown. Each exit has to reset it.
  set_busy(true);
  try {
    // Inside the try block so that missing use cases are reported under failed_key too. The
    // request is a parameter of this coroutine, so what it captured lives until the answer
    // arrives.
    auto call = request(stocks());
    std::string answer = co_await std::move(call);
    (void)answer;
  } catch (...) {
    show_error(std::current_exception(), failed_key.c_str());
    set_busy(false);
    co_return false;
  }
  if (env_.show_info) env_.show_info(done_key);
  // Has to happen before load_tree(), which notes the current selection when it starts; the
  // deleted stock is then neither searched for nor shown in the rows meanwhile.
  if (deleted_id && selected_ && selected_->stock.id == *deleted_id) {
    selected_.reset();
    clear_rows();
  }
  // The result tells whether the change itself went through: load_tree() reports its own failure,
  // and true is returned all the same.
  auto reload = load_tree();
  co_await std::move(reload);
  set_busy(false);
  co_return true;
}

Work<bool> StockTreeController::create_stock(std::optional<std::string> inn, std::string name,
                                             std::string path, bool is_provider) {
  co_await changes("change_stock_create");
  // The trimmed name is both checked and sent, so a name of blanks is refused without a request
  // and "  Shelf " is stored as "Shelf".
  std::string trimmed = text::trim(name);
  if (trimmed.empty()) {
    if (env_.show_error_key) env_.show_error_key("ws_stock_name_required");
    co_return false;
  }
  // Captures copies, because the lambda runs later inside run_stock_operation(). A missing INN is
  // passed as an empty string.
  StockRequest request = [inn = inn.value_or(""), trimmed, path, is_provider](WsStocksUseCases& s) {
    return s.create_stock(inn, trimmed, path, is_provider);
  };
  auto run = run_stock_operation(std::move(request), "ws_stock.created", "ws_stock.create.failed");
  const bool done = co_await std::move(run);
  co_return done;
}

Work<bool> StockTreeController::update_stock(std::string stock_id, std::string name) {
  co_await changes("change_stock_rename");
  std::string trimmed = text::trim(name);
  // Same rule as for a new stock: a blank name is told to the user and nothing is sent.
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

// Not a coroutine itself: it builds the request and lets as_change tie the announced change and
// the operation into one Work. The lambda owns copies of both ids, as the parameters are gone once
// this returns. Blocking, unblocking and deleting follow the same pattern.
Work<bool> StockTreeController::move_stock(std::string stock_id, std::string new_parent_id) {
  StockRequest request = [stock_id, new_parent_id](WsStocksUseCases& s) {
    return s.move_stock(stock_id, new_parent_id);
  };
  return as_change(this, changes("change_stock_move"),
                   run_stock_operation(std::move(request), "ws_stock.moved", "ws_stock.move.failed"));
}

Work<bool> StockTreeController::block_stock(std::string stock_id) {
  StockRequest request = [stock_id](WsStocksUseCases& s) { return s.block_stock(stock_id); };
  return as_change(this, changes("change_stock_block"),
                   run_stock_operation(std::move(request), "ws_stock.blocked", "ws_stock.block.failed"));
}

Work<bool> StockTreeController::unblock_stock(std::string stock_id) {
  StockRequest request = [stock_id](WsStocksUseCases& s) { return s.unblock_stock(stock_id); };
  return as_change(this, changes("change_stock_unblock"),
                   run_stock_operation(std::move(request), "ws_stock.unblocked", "ws_stock.unblock.failed"));
}

// Passes the id a second time as deleted_id, which no other operation does, so that a selection on
// this stock is dropped after success.
Work<bool> StockTreeController::delete_stock(std::string stock_id) {
  StockRequest request = [stock_id](WsStocksUseCases& s) { return s.delete_stock(stock_id); };
  return as_change(
      this, changes("change_stock_delete"),
      run_stock_operation(std::move(request), "ws_stock.deleted", "ws_stock.delete.failed", stock_id));
}

// --- forwarders ----------------------------------------------------------------

Work<std::vector<Org>> StockTreeController::search_orgs(std::string query) {
  const std::string trimmed = text::trim(query);
  // A blank query is answered with an empty list and no request.
  if (trimmed.empty()) co_return std::vector<Org>{};
  try {
    OrgsUseCases* orgs = env_.orgs ? env_.orgs() : nullptr;
    if (!orgs) throw std::logic_error("the organisations are not registered");
    // Limits the search to organisations with the status "ACTIVE".
    auto call = orgs->search_orgs(trimmed, {"ACTIVE"});
    SearchOrgsResult found = co_await std::move(call);
    // A member of a local is not moved implicitly on return, so without std::move the list would
    // be copied.
    co_return std::move(found.items);
  } catch (...) {
    // Told here; the search dialog then shows that nothing was found.
    show_error(std::current_exception(), "root.fetch_org.failed");
  }
  co_return std::vector<Org>{};
}

// The three list functions pass the request on without handling errors, so reporting is left to
// the caller. As they are no coroutines, stocks() runs immediately, and missing use cases throw
// from the call itself rather than from the awaited Work.
Work<std::vector<Stock>> StockTreeController::list_top_stocks() {
  return as_work(this, stocks().list_top_level_stocks());
}

Work<std::vector<Stock>> StockTreeController::list_child_stocks(std::string parent_id) {
  return as_work(this, stocks().list_next_level_stocks(std::move(parent_id)));
}

Work<std::vector<Stock>> StockTreeController::list_stock_subtree(std::string parent_id) {
  return as_work(this, stocks().list_stock_subtree(std::move(parent_id)));
}

// --- rows below the tree ----------------------------------------------------------

Task<void> StockTreeController::refresh_after_change() {
  // With neither ticks nor a selection there is nothing to load, and refresh_rows() would leave
  // the old rows standing; they are cleared here instead.
  if (ticked_.empty() && !selected_) {
    clear_rows();
    update({regions_.rows});
    co_return;
  }
  auto refresh = refresh_rows();
  co_await std::move(refresh);
}

// Same precedence as in select_node(): ticks first, then the selected node. With neither it does
// nothing.
Work<void> StockTreeController::refresh_rows() {
  if (!ticked_.empty()) {
    auto load = load_rows_for_checked();
    co_await std::move(load);
  } else if (selected_) {
    auto load = load_rows_for_node(selected_);
    co_await std::move(load);
  }
}

}  // namespace app
